// Messages from the twin node, one after another: tables, and the values that they order.

#include <optional>

#include "access/gdh.h"
#include "fuzz/input.h"
#include "plc/redu.h"
#include "standin/environment.h"
#include "standin/node.h"

namespace {

constexpr orv_tTime kVersion = {77, 0};

struct Motor {
  orv_tInt32 Speed;
  orv_tInt32 Local;
  orv_tInt32 Limits[2];
};

/// The length of the message that `bytes` begin with, as its header tells, but no more than there are.
std::size_t length_of_first(orv::ByteView bytes) {
  orv::ByteReader reader(bytes, std::endian::native);
  const auto type = reader.read<redu_eMsgType>();
  const std::size_t size = reader.u32();

  std::size_t length = sizeof(redu_sHeader);
  if (type == redu_eMsgType_Table) length = sizeof(redu_sTableMsgHeader) + size;
  if (type == redu_eMsgType_Cyclic) length = sizeof(redu_sMsgHeader) + size;
  if (type == redu_eMsgType_TableVersion) length = sizeof(redu_sTableVersionMsg);
  return std::min(length, bytes.size());
}

/// A node with a mirrored motor and counter, and a thread's context whose table holds them.
class Twin {
 public:
  Twin() {
    standin::enter_private_ipc_namespace();

    using Body = Motor;
    plant_.classes.define<Body>("Motor", 0x00100008)
        .with({mirrored(ORV_MEMBER(Speed)), ORV_MEMBER(Local), mirrored(ORV_MEMBER(Limits))});
    motor_ = plant_.add<Motor>("Motor", {.oix = 20});
    count_ = plant_.add<orv_sClass_Iv>("Motor-Count", {.oix = 21});
    spare_ = plant_.add<Motor>("Spare", {.oix = 22});
    node_.emplace(plant_);

    plant_.node()->CurrentVersion = kVersion;
    packet_.Hierarchies[0] = motor_.oid();
    ctx_.packetp = &packet_;
    ctx_.nodep = &*plant_.node();
    fuzz::expect(redu_create_table(&ctx_) == REDU__TABLECREATED);
    own_ = ctx_;
    bodies_ = {*motor_, *count_, *spare_};
  }

  /// Starts again from this side's own table and values.
  void reset() {
    ctx_.t = own_.t;
    ctx_.attr_cnt = own_.attr_cnt;
    ctx_.current_offset = own_.current_offset;
    ctx_.table_version = own_.table_version;
    std::tie(*motor_, *count_, *spare_) = bodies_;
  }

  /// As the passive side does.
  void receive(orv::ByteView message) {
    orv::ByteReader reader(message, std::endian::native);
    switch (reader.read<redu_eMsgType>()) {
      case redu_eMsgType_Table:
        if (orv::ok(redu_receive_table(&ctx_, message))) expect_sound_table();
        return;
      case redu_eMsgType_Cyclic: redu_unpack_message(&ctx_, message); return;
      default: return;
    }
  }

 private:
  static standin::Attribute mirrored(const standin::Attribute& member) {
    return member.flagged(orv_mAdef_redutransfer);
  }

  /// The values lie back to back, and each within the body of its object or where its pointer leads.
  void expect_sound_table() const {
    int offset = 0;
    for (const redu_sTable& entry : ctx_.t) {
      fuzz::expect(entry.offset == offset && entry.size >= 0);
      offset += entry.size;
      if (entry.aref.Flags & orv_mAttrRef_Indirect) continue;

      void* body = nullptr;
      orv_tUInt32 size = 0;
      fuzz::expect(orv::ok(gdh_ObjidToPointer(entry.aref.Objid, &body)) &&
                   orv::ok(gdh_GetObjectSize(entry.aref.Objid, &size)));
      const auto* begin = static_cast<const std::uint8_t*>(body);
      const auto* value = static_cast<const std::uint8_t*>(entry.p);
      fuzz::expect(value >= begin && value + entry.size <= begin + size);
    }
    fuzz::expect(offset == ctx_.current_offset);
  }

  standin::PrivateDirectory directory_;
  standin::Description plant_;
  standin::Object<Motor> motor_;
  standin::Object<orv_sClass_Iv> count_;
  standin::Object<Motor> spare_;
  std::optional<standin::Node> node_;
  orv_sClass_RedcomPacket packet_{};
  redu_sCtx ctx_{};
  redu_sCtx own_{};
  std::tuple<Motor, orv_sClass_Iv, Motor> bodies_;
};

}  // namespace

void fuzz::run(orv::ByteView input) {
  static Twin twin;
  twin.reset();
  while (!input.empty()) {
    const std::size_t length = length_of_first(input);
    twin.receive(input.first(length));
    input = input.subspan(length);
  }
}
