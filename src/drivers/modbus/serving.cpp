/*
 * Answers Modbus requests from the memory of a server's modules, whatever the transport. serve
 * builds an Exchange for each request, which finds the module by its unit and picks a handler by
 * function code. Reads come from the module's output part and writes go to its input part, both
 * under the service's mutex. A handler writes its answer or an exception into the caller's buffer,
 * so the view returned lasts no longer than that buffer.
 */
#include "drivers/modbus/serving.h"

#include <string_view>

namespace orv::modbus {
namespace {

// Bounds bits and registers alike. 1999 bits take (1999 + 7) / 8 = 250 bytes, which still fits the
// one-byte count of an answer.
constexpr int kMostItems = 1999;

constexpr std::uint8_t kReadDeviceIdentification = 14;
constexpr std::uint8_t kBasicIdentification = 1;

/// VendorName, ProductCode and MajorMinorRevision, by object identifier.
constexpr std::string_view kIdentification[] = {"Orvanta", "-", ORV_RELEASE};
// Each object costs two bytes, identifier and length, besides its text: 2 + 7, 2 + 1 and 2 + 66
// make 80.
static_assert(kIdentification[2].size() <= 66, "the list of objects must not exceed 80 bytes");

constexpr std::size_t bytes_for(int bits) { return (bits + 7) / 8; }

bool is_quantity(Word quant) { return quant >= 1 && quant <= kMostItems; }

/// Addresses wrap at 16 bits, and half of them lie before the base.
std::int16_t offset_from(orv_tUInt32* base, Word address) {
  // The cast keeps the low 16 bits as a signed number. Base 65530 and address 4 give 10, base 10
  // and address 5 give -5, which callers refuse. A null base counts as 0.
  return static_cast<std::int16_t>(address - (base != nullptr ? shared(*base).load() : 0));
}

/// The bytes of `count` registers; empty if they are not all in the part.
ByteSpan find_registers(const Part* part, Word address, int count) {
  if (part == nullptr) return {};

  // A register address is a byte offset into the part, not a word index: clients' address maps depend on it.
  const int offset = offset_from(part->register_address, address);
  const std::size_t size = count * kRegisterSize;
  // The sign is tested first, because adding the unsigned size would turn a negative offset into a
  // huge one. Three registers at offset 4 need 4 + 6 = 10 bytes in the part.
  return offset >= 0 && offset + size <= part->area.size() ? part->area.subspan(offset, size) : ByteSpan{};
}

struct Bits {
  std::uint8_t* first_byte;
  int shift;
};

/// Nothing if the `count` bits are not all in the part's digital group.
std::optional<Bits> find_bits(const Part* part, Word address, int count) {
  if (part == nullptr) return std::nullopt;

  const int offset = offset_from(part->bit_address, address);
  if (offset < 0) return std::nullopt;

  // The bits before the first one count too: 7 bits at offset 10 end within 17 bits, so 3 bytes
  // are needed. They start in the group's byte 1 with a shift of 2.
  const std::size_t end = bytes_for(offset + count);
  // The range must lie in the digital group, so that bit requests cannot reach the numbers beside
  // it, and the group's bytes must lie in the part.
  if (end > part->digital.size || part->digital.offset + end > part->area.size()) return std::nullopt;
  return Bits{&part->area[part->digital.offset + offset / 8], offset % 8};
}

// A flag that is not given is not looked at, so a service without flags never counts as stopped.
bool is_stopped(const IoFlags& io) {
  return (io.emergency_break != nullptr && shared(*io.emergency_break).load() != 0) ||
         (io.runs != nullptr && shared(*io.runs).load() == 0);
}

/// One request, and its answer. Each function tests the request first, and then whether the unit has that range.
class Exchange {
 public:
  // The request must not be empty, since its first byte is taken as the function code; serve sees
  // to that. The reader still starts at that byte, as the request records include it.
  Exchange(const Service& service, std::uint8_t unit_id, ByteView request, FrameBuffer& buffer)
      : service_(service), fc_(request.front()), request_(request, std::endian::big), buffer_(buffer) {
    const auto is_addressed = [=](const auto& module) { return shared(*module.unit_id) == unit_id; };
    // The first module with the unit wins. If none has it, both parts stay null and the searches
    // for registers or bits find nothing, which becomes an illegal data address.
    if (const auto found = std::ranges::find_if(service.modules, is_addressed); found != service.modules.end()) {
      input_ = &found->input;
      output_ = &found->output;
    }
  }

  ByteView answer() {
    // Identification does not touch the process data, so it is answered even while the system is
    // stopped.
    if (fc_ != kEncapsulatedInterface && is_stopped(service_.io)) return refuse(kSlaveServiceFailure);
    switch (fc_) {
      case kReadCoils:
      case kReadDiscreteInputs: return read_bits();
      case kReadHoldingRegisters: return read_registers();
      case kReadInputRegisters:
        return service_.transport->serves_input_registers ? read_registers() : refuse(kIllegalFunction);
      case kWriteSingleCoil: return write_bit();
      case kWriteSingleRegister: return write_register();
      case kWriteMultipleCoils: return write_bits();
      case kWriteMultipleRegisters: return write_registers();
      case kEncapsulatedInterface: return identify();
      default: return refuse(kIllegalFunction);
    }
  }

 private:
  ByteView refuse(Exception code) {
    return make_pdu(buffer_, rsp_fault{static_cast<std::uint8_t>(fc_ | kExceptionFlag), code});
  }

  ByteView read_bits() {
    const auto request = request_.record<read_req>();
    if (!request_.ok() || !is_quantity(request.quant)) return refuse(kIllegalDataValue);
    const std::optional<Bits> bits = find_bits(output_, request.addr, request.quant);
    if (!bits) return refuse(kIllegalDataAddress);

    // The bits are shifted into a buffer of their own, as the first one may lie in the middle of a
    // byte and the answer has to start at bit 0.
    std::uint8_t data[bytes_for(kMostItems)];
    const auto bc = static_cast<std::uint8_t>(bytes_for(request.quant));
    const threads::MutexLock lock(service_.mutex);
    mb_shift_read(bits->first_byte, data, bits->shift, request.quant);
    return make_pdu(buffer_, rsp_read{fc_, bc}, {data, bc});
  }

  ByteView read_registers() {
    const auto request = request_.record<read_req>();
    if (!request_.ok() || !is_quantity(request.quant)) return refuse(kIllegalDataValue);
    const ByteView registers = find_registers(output_, request.addr, request.quant);
    if (registers.empty()) return refuse(kIllegalDataAddress);
    // Tested after the address, so a read that is both too long and outside the part is refused
    // for its address.
    if (request.quant > service_.transport->max_registers_read) return refuse(kIllegalDataValue);

    const threads::MutexLock lock(service_.mutex);
    // `registers` is a view of the live area, so make_pdu has to copy it while the lock is held.
    return make_pdu(buffer_, rsp_read{fc_, static_cast<std::uint8_t>(registers.size())}, registers);
  }

  ByteView write_bit() {
    const auto request = request_.record<write_single_req>();
    if (!request_.ok()) return refuse(kIllegalDataValue);
    const std::optional<Bits> bit = find_bits(input_, request.addr, 1);
    if (!bit) return refuse(kIllegalDataAddress);

    if (request.value == kCoilOn || request.value == kCoilOff) {
      const std::uint8_t state = request.value == kCoilOn;
      const threads::MutexLock lock(service_.mutex);
      // The other seven bits of the byte are read and written back, so without the lock a change
      // made to them meanwhile would be lost.
      mb_shift_write(&state, bit->first_byte, bit->shift, 1);
    }
    return make_pdu<rsp_single_write>(buffer_, request);
  }

  ByteView write_register() {
    const auto request = request_.record<write_single_req>();
    if (!request_.ok()) return refuse(kIllegalDataValue);
    const ByteSpan target = find_registers(input_, request.addr, 1);
    if (target.empty()) return refuse(kIllegalDataAddress);

    const threads::MutexLock lock(service_.mutex);
    // The bytes are stored in the order they arrived, high byte first, which is the kByteOrder
    // that read_module converts from.
    std::ranges::copy(request.value.bytes(), target.begin());
    return make_pdu<rsp_single_write>(buffer_, request);
  }

  // In these two the quantity says how much data there must be. The byte count is not looked at.

  ByteView write_bits() {
    const auto request = request_.record<write_coils_req>();
    // Fetched before the checks, so that ok covers the header and the data together: 9 coils need
    // 2 bytes, and a request that is cut short is refused before anything is written.
    const ByteView data = request_.bytes(bytes_for(request.quant));
    if (!request_.ok() || !is_quantity(request.quant)) return refuse(kIllegalDataValue);
    const std::optional<Bits> bits = find_bits(input_, request.addr, request.quant);
    if (!bits) return refuse(kIllegalDataAddress);

    const threads::MutexLock lock(service_.mutex);
    mb_shift_write(data.data(), bits->first_byte, bits->shift, request.quant);
    return make_pdu(buffer_, rsp_write{fc_, request.addr, request.quant});
  }

  ByteView write_registers() {
    const auto request = request_.record<write_reg_req>();
    // A register takes two bytes, so a quantity of 3 needs 6 bytes of data. A shorter request
    // makes ok false.
    const ByteView data = request_.bytes(request.quant * kRegisterSize);
    if (!request_.ok() || !is_quantity(request.quant)) return refuse(kIllegalDataValue);
    const ByteSpan target = find_registers(input_, request.addr, request.quant);
    if (target.empty()) return refuse(kIllegalDataAddress);

    const threads::MutexLock lock(service_.mutex);
    std::ranges::copy(data, target.begin());
    return make_pdu(buffer_, rsp_write{fc_, request.addr, request.quant});
  }

  ByteView identify() {
    const auto request = request_.record<read_dev_id_req>();
    if (!request_.ok()) return refuse(kIllegalDataValue);
    // The answer is the basic list from its first object on. Other kinds of identification, single
    // objects or a later start are refused.
    if (request.mei_type != kReadDeviceIdentification || request.id_code != kBasicIdentification ||
        request.object_id != 0) {
      return refuse(kIllegalFunction);
    }

    ByteWriter answer(buffer_, std::endian::big);
    answer.bytes(bytes_of(rsp_dev_id{.fc = fc_,
                                     .mei_type = request.mei_type,
                                     .id_code = request.id_code,
                                     .conformity_level = kBasicIdentification,
                                     .number_of_objects = std::size(kIdentification)}));
    // Each object is its identifier, the length of its text and the text: the second one goes out
    // as 1, 1, '-'. The identifiers follow the order of kIdentification, so that order must not
    // change.
    for (std::uint8_t id = 0; const std::string_view text : kIdentification) {
      answer.u8(id++).u8(text.size());
      for (const char character : text) answer.u8(character);
    }
    return answer.written();
  }

  const Service& service_;
  const std::uint8_t fc_;
  ByteReader request_;
  FrameBuffer& buffer_;
  const Part* input_ = nullptr;  ///< With `output_`: null if no module has the unit.
  const Part* output_ = nullptr;
};

// Copies bit by bit, lowest bit of each byte first, so bit 10 is bit 2 of byte 1. Target bits are
// cleared as well as set, and those outside the range keep their values.
void copy_bits(const std::uint8_t* in, int in_bit, std::uint8_t* out, int out_bit, int count) {
  for (; count > 0; --count, ++in_bit, ++out_bit) {
    const bool is_set = (in[in_bit / 8] >> (in_bit % 8) & 1) != 0;
    const int mask = 1 << (out_bit % 8);
    std::uint8_t& byte = out[out_bit / 8];
    byte = is_set ? byte | mask : byte & ~mask;
  }
}

}  // namespace

// An empty request gets an empty answer, as there is no function code to refuse. The RTU server
// counts that as an error and sends nothing.
ByteView serve(const Service& service, std::uint8_t unit_id, ByteView request, FrameBuffer& buffer) {
  return request.empty() ? ByteView{} : Exchange(service, unit_id, request, buffer).answer();
}

void mb_shift_read(const std::uint8_t* in, std::uint8_t* out, int sh, int quant) {
  // Clears the padding as well: 10 bits fill two bytes, and the upper six bits of the second must
  // be zero. The buffer of read_bits is not initialised, and copy_bits would keep what was there.
  std::fill_n(out, bytes_for(quant), 0);
  copy_bits(in, sh, out, 0, quant);
}

// The source starts at bit 0 and `sh` applies to the target, the reverse of mb_shift_read. Nothing
// is cleared beforehand, because the neighbouring bits belong to other channels.
void mb_shift_write(const std::uint8_t* in, std::uint8_t* out, int sh, int quant) { copy_bits(in, 0, out, sh, quant); }

}  // namespace orv::modbus
