// Messages from other nodes: any bytes as a message of any subtype, and true replies with some of their words changed.

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "access/gdh.h"
#include "db/lock.h"
#include "fuzz/input.h"
#include "protocol/subtypes.h"
#include "standin/environment.h"
#include "standin/network.h"
#include "tests/support/tank_classes.h"

namespace {

using namespace orv::protocol;

void read_message(net_eMsg subtype, orv::ByteView input) {
  std::vector<std::uint8_t> bytes(input.begin(), input.end());
  orv::ByteSpan message = bytes;
  if (subtype == net_eMsg_getGclassR) message = close_older_gaps(message, std::endian::big);

  is_complete(subtype, message);
  if (message.empty() || !decode(subtype, message)) return;
  fuzz::expect(is_complete(subtype, message) && encode(subtype, message.data(), message));
}

/// Changes replies as `changes` says. Each change is the reply's number, the word's place and its new value. A number
/// with its top bit set cuts the reply before that word instead, as a peer may send less than the record: the length
/// to keep is returned.
std::size_t spoil(orv::ByteView changes, std::uint8_t number, std::vector<std::uint8_t>& reply) {
  constexpr std::uint8_t kCut = 0x80;
  std::size_t kept = reply.size();
  for (orv::ByteReader reader(changes, std::endian::native); reader.ok() && !reply.empty();) {
    const std::uint8_t meant = reader.u8();
    const std::size_t at = reader.u8() * sizeof(orv_tUInt32) % reply.size();
    const orv_tUInt32 value = reader.u32();
    if (!reader.ok() || meant % 16 != number) continue;
    if ((meant & kCut) != 0) {
      kept = std::min(kept, at);
    } else {
      std::ranges::copy(orv::bytes_of(value), &reply[at]);
    }
  }
  return kept;
}

/// A node, and two others with another version of the tank's classes: one of each byte order. The client is this
/// process, where its coverage is seen; the handler leaves the database alone while it waits.
class Nodes {
 public:
  Nodes() {
    // So that a finding leaves no segments behind.
    standin::enter_private_ipc_namespace();

    test::define_tank<test::Tank>(plant_.classes);
    node_.emplace(plant_, true);
    network_.emplace(*node_, plant_);

    for (const bool big : {false, true}) {
      standin::Description& other = others_[big];
      test::define_tank<test::OtherTank>(other.classes);
      ++other.class_version.tv_sec;
      other.add<orv_sPlantHier>("Line");
      other.add<test::OtherTank>("Line-Tank");
      peers_[big] = &network_->add(other, {.byte_order = big ? std::endian::big : std::endian::little});
      peers_[big]->classes.page_size = 5;
    }
  }

  void use_tank(bool big, const char* attribute, orv::ByteView changes) {
    // With a new version of its classes, nothing of the node is cached.
    const standin::Peer& peer = *peers_[big];
    ++others_[big].class_version.tv_sec;
    network_->disconnect(peer);
    network_->connect(peer, peer.name());
    network_->intercept([changes, big, number = std::make_shared<std::uint8_t>()](standin::Exchange& exchange) {
      if (!exchange.reply) return;
      standin::NetMessage& reply = *exchange.reply;
      const std::size_t kept = spoil(changes, (*number)++, reply.bytes);
      if (kept == reply.bytes.size()) return;

      // Coded whole, as the counts that it holds say how much there is to code.
      if (big) encode(reply.subtype, reply.bytes.data(), reply.bytes);
      exchange.reply_is_coded = true;
      reply.bytes.resize(kept);
    });

    const std::string name = peer.name() + ":Line-Tank" + attribute;
    const auto data = std::make_unique<test::Tank>();
    gdh_GetObjectInfo(name.c_str(), data.get(), sizeof *data);
    gdh_SetObjectInfo(name.c_str(), data.get(), sizeof *data);
    fuzz::expect(!gdb_LockOwned());
    network_->take_sent();
  }

 private:
  standin::PrivateDirectory directory_;
  standin::Description plant_;
  standin::Description others_[2] = {standin::Description(0x00010103, "Mill"),
                                     standin::Description(0x00010104, "Kiln")};
  std::optional<standin::Node> node_;
  std::optional<standin::Network> network_;
  standin::Peer* peers_[2] = {};
};

constexpr const char* kAttributes[] = {"",        ".Value", ".Label",    ".Probes", ".Probes[1].Total",
                                       ".Limits", ".Cells", ".Cells[1]", ".Source", ".Built"};

}  // namespace

void fuzz::run(orv::ByteView input) {
  if (input.empty()) return;
  const unsigned choice = input.front();
  input = input.subspan(1);

  const auto subtype = static_cast<net_eMsg>(choice);
  if (travels(subtype) || subtype == net_eMsg_volumes7) return read_message(subtype, input);

  static Nodes nodes;
  nodes.use_tank(choice % 2 != 0, kAttributes[choice / 2 % std::size(kAttributes)], input);
}
