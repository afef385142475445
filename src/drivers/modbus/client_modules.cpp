/*
 * Divides a slave's input and output areas among its modules, and gives each card the requests
 * that serve its share. The TCP and RTU entry points differ in the module classes they accept, in
 * byte order and in the counting of `ChanD`; both run the same loop over the cards of a rack. The
 * requests are kept in the card's `Local` and point into the card's body and the slave's areas, so
 * both must outlive them.
 */
#include "drivers/modbus/client_modules.h"

#include "base/codes.h"
#include "io/bus_area.h"
#include "io/driver.h"

namespace orv::modbus {
namespace {

// The cast relies on the module's fields from `FunctionCode` on lying exactly as a request
// description does, so a field added to one struct must be added to the other.
orv_sClass_Modbus_ModuleMsg& description_of(const io_sCard& card) {
  return reinterpret_cast<orv_sClass_Modbus_ModuleMsg&>(io::body_of<orv_sClass_Modbus_Module>(card).FunctionCode);
}

/// The quantities of the bit functions. A `ChanD` counts over TCP alone.
void count_digital_channels(const io_sCard& card, bool with_chan_d, io_sCardLocalMsg& msg) {
  for (const io_sChannel& entry : io::channels(card)) {
    if (entry.ChanClass == orv_eClass_ChanDi) ++msg.no_di;
    if (entry.ChanClass == orv_eClass_ChanDo) ++msg.no_do;
    if (entry.ChanClass == orv_eClass_ChanD && with_chan_d) {
      const bool is_input = io::channel_of<orv_sClass_ChanD>(entry).Type == orv_eDChanTypeEnum_Di;
      ++(is_input ? msg.no_di : msg.no_do);
    }
  }
}

// A read-write module gets two requests, in the order read, write. The read has no output size and
// the write no input area, so an answer to the write stores nothing in `Inputs`.
std::vector<io_sCardLocalMsg> make_requests(const io_sCard& card, orv_tCid root, io_sCardLocalMsg whole) {
  if (root != orv_eClass_Modbus_ModuleReadWrite) {
    whole.description = &description_of(card);
    return {whole};
  }

  auto& module = io::body_of<orv_sClass_Modbus_ModuleReadWrite>(card);
  const io_sCardLocalMsg read{.description = &module.Read,
                              .input_area = whole.input_area,
                              .output_area = whole.output_area,
                              .no_di = whole.no_di};
  const io_sCardLocalMsg write{.description = &module.Write,
                               .output_area = whole.output_area,
                               .output_size = whole.output_size,
                               .no_do = whole.no_do};
  return {read, write};
}

/// A subclass with methods of its own may have no Init that does it.
void mark_unanswered(const io_sCard& card) {
  for (const io_sCardLocalMsg& msg : requests_of(card)) {
    msg.description->Status = orv_eModbusModule_StatusEnum_StatusUnknown;
  }
}

/// Each module is a request of its own: a digital channel that does not begin a word begins one all the same, rather
/// than set a bit in the last word of the module before.
void begin_module(io::BusLayout& layout) {
  // The new start is the end of the module before; the other members of the position return to
  // their defaults, so no place within a word is carried over.
  layout.input = {.offset = layout.input.end()};
  layout.output = {.offset = layout.output.end()};
}

std::optional<SlaveAreas> lay_out(const io_sRack& rack, std::initializer_list<orv_tCid> module_classes,
                                  SlaveAreas areas, orv_eByteOrderingEnum byte_order) {
  io::BusLayout layout;
  for (io_sCard& card : io::cards(rack)) {
    const orv_tCid root = io::root_class(card);
    // Cards of other classes take no space in the areas and get no requests.
    if (std::ranges::count(module_classes, root) == 0) continue;

    begin_module(layout);
    const std::size_t input_start = layout.input.end();
    const std::size_t output_start = layout.output.end();
    layout.add(card, byte_order);
    const std::size_t input_size = layout.input.end() - input_start;
    const std::size_t output_size = layout.output.end() - output_start;

    // The start cannot lie beyond the area, because the module before has passed the size check
    // below. If the first module takes 6 bytes of 256, the second starts at 6 and has 250 free.
    const ByteSpan free_inputs = areas.inputs.subspan(input_start);
    const ByteSpan free_outputs = areas.outputs.subspan(output_start);
    // This must precede the call of `first` below, which may not ask for more than is there. On
    // failure the cards already laid out keep their requests.
    if (input_size > free_inputs.size() || output_size > free_outputs.size()) return std::nullopt;
    if (!io::layout_fits(card, {areas.inputs.size(), areas.outputs.size()})) return std::nullopt;

    // The input part ends with the module, so that an answer cannot spill into the next one's
    // inputs. The output part runs to the end of the area, and `output_size` tells how much of it
    // is the module's.
    io_sCardLocalMsg whole{
        .input_area = free_inputs.first(input_size), .output_area = free_outputs, .output_size = output_size};
    count_digital_channels(card, root != orv_eClass_Modbus_RTU_Module, whole);
    // A new `Local` replaces the old one, so scan counters and transaction identifiers start
    // afresh, and spans from an earlier `requests_of` are no longer valid.
    card.Local.emplace<io_sCardLocal>().msg = make_requests(card, root, whole);
    mark_unanswered(card);
  }
  return SlaveAreas{areas.inputs.first(layout.input.end()), areas.outputs.first(layout.output.end())};
}

}  // namespace

// The card is const, but its requests can be changed through the span: the scan counters are kept
// there.
std::span<io_sCardLocalMsg> requests_of(const io_sCard& card) {
  auto* local = card.Local.get<io_sCardLocal>();
  return local != nullptr ? local->msg : std::span<io_sCardLocalMsg>{};
}

std::optional<SlaveAreas> lay_out_tcp_modules(const io_sRack& rack, SlaveAreas areas,
                                              orv_eByteOrderingEnum byte_order) {
  return lay_out(rack, {orv_eClass_Modbus_Module, orv_eClass_Modbus_ModuleReadWrite}, areas, byte_order);
}

std::optional<SlaveAreas> lay_out_rtu_modules(const io_sRack& rack, SlaveAreas areas) {
  return lay_out(rack, {orv_eClass_Modbus_RTU_Module}, areas, orv_eByteOrderingEnum_BigEndian);
}

std::vector<io_sRack*> slaves_of(const io_sAgent& agent, orv_tCid slave_class) {
  std::vector<io_sRack*> slaves;
  for (io_sRack& rack : io::racks(agent)) {
    if (io::root_class(rack) == slave_class) slaves.push_back(&rack);
  }
  return slaves;
}

orv_tStatus init_module(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  description_of(*cp).Status = orv_eModbusModule_StatusEnum_StatusUnknown;
  return IO__SUCCESS;
}

orv_tStatus init_read_write_module(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& module = io::body_of<orv_sClass_Modbus_ModuleReadWrite>(*cp);
  module.Read.Status = module.Write.Status = orv_eModbusModule_StatusEnum_StatusUnknown;
  return IO__SUCCESS;
}

}  // namespace orv::modbus
