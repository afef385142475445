/*
 * Carries out a card's register accesses, either at once on the local bus or through the request
 * and reply buffers that a remote rack's cards share. A remote read thus gives what an earlier
 * exchange brought, and a remote write only queues its value.
 */
#include "drivers/ixar/registers.h"

namespace orv::ixar {
namespace {

constexpr ssize_t kWholeTransfer = sizeof(qbus_io_read);

constexpr int kSelectRegister = 0;
constexpr int kDataRegister = 1;

}  // namespace

std::optional<orv_tUInt16> Registers::read(int number) {
  if (remote()) {
    int found = 0;
    // With a first address of 0x29000, register 1 lies at 0x29002 and is looked up as 0x9002.
    const orv_tUInt16 value = rnketh_get_data(&rack_, remote_address(number), &found);
    // The register is asked for again even when a value was found, because each request starts
    // empty and each new one discards the previous reply.
    rnketh_set_read_req(&rack_, remote_address(number));
    return found == 1 ? std::optional(value) : std::nullopt;
  }

  qbus_io_read record{.Address = address(number)};
  // A short transfer counts as a failure, just like -1.
  if (qbus->read(rack_.Qbus_fp.get(), &record) != kWholeTransfer) return std::nullopt;
  return static_cast<orv_tUInt16>(record.Data);
}

bool Registers::write(int number, orv_tUInt16 value) {
  if (remote()) {
    rnketh_set_write_req(&rack_, remote_address(number), value);
    return true;
  }
  return qbus->write(rack_.Qbus_fp.get(), {.Address = address(number), .Data = value}) == kWholeTransfer;
}

Acknowledgement Registers::acknowledgement(int number) const {
  int sts = 0;
  if (remote()) rnketh_get_write_status(&rack_, remote_address(number), &sts);
  // The cast relies on the enumerators having the same numbers as the status; on a local rack it
  // stays 0, which is kNone.
  return static_cast<Acknowledgement>(sts);
}

std::optional<orv_tUInt16> Registers::read_selected(orv_tUInt16 selection) {
  return write(kSelectRegister, selection) ? read(kDataRegister) : std::nullopt;
}

bool Registers::write_selected(orv_tUInt16 selection, orv_tUInt16 value) {
  return write(kSelectRegister, selection) && write(kDataRegister, value);
}

}  // namespace orv::ixar
