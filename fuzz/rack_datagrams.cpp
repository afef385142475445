// Replies of a remote rack, and the registers that cards look up in them.

#include "drivers/ixar/rack.h"
#include "fuzz/input.h"

namespace {

using namespace orv::ixar;

/// Each register that the reply holds must be found, with the value or result of its first item.
void look_up(const io_sRackLocal& rack, orv::ByteView datagram) {
  orv::ByteReader reader(datagram, std::endian::little);
  reader.skip(offsetof(rnk_buf, item));
  for (int i = 0; i < kMaxItems && reader.remaining() >= sizeof(rnk_item); ++i) {
    const auto item = reader.record<rnk_item>();
    int found = 0;
    rnketh_get_data(&rack, item.address, &found);
    fuzz::expect(found == 1 || rack.read_area.length == 0);

    int written = 0;
    rnketh_get_write_status(&rack, item.address | 0x8000, &written);
    fuzz::expect(written != 0 || rack.write_area.length == 0);
  }
}

}  // namespace

void fuzz::run(orv::ByteView input) {
  io_sRackLocal rack;
  take_reply(rack, input);
  look_up(rack, input);

  for (const rnk_buf* area : {&rack.read_area, &rack.write_area})
    expect(area->length == 0 || (area->length - offsetof(rnk_buf, item)) % sizeof(rnk_item) == 0);
}
