#include "io/tree.h"

#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "base/cdh.h"
#include "base/text.h"
#include "io/channel_list.h"
#include "io/lookup.h"
#include "io/methods.h"
#include "io/numbers.h"

namespace orv::io {
namespace {

/// What a class is as an agent, as a rack or as a card.
struct Binding {
  bool is_of_kind = false;
  bool has_driver = false;
  io_tMethod init, close, read, write, swap;
};

Binding bind(orv_tCid cid, io_eType type) {
  Binding binding{.is_of_kind = io_CheckClassIoType(type, cid)};
  if (!binding.is_of_kind) return binding;

  auto& [is_of_kind, has_driver, init, close, read, write, swap] = binding;
  has_driver =
      ok(io_FindMethods(cid, type, &init, &close, &read, &write, &swap)) && (init || close || read || write || swap);
  return binding;
}

/// An object that may become an agent, a rack or a card.
struct Candidate {
  orv_tOid oid;
  orv_tCid cid;
  const Binding* binding;
  std::string name;
  std::optional<io_mProcess> process;
};

orv_tStatus read_name_and_process(Candidate& object) {
  const orv_tStatus sts = full_name(cdh_ObjidToAref(object.oid), &object.name);
  io_mProcess process;
  if (ok(sts) && read_attribute(object.name, "Process", &process)) object.process = process;
  return sts;
}

std::optional<orv_tOid> thread_of(const Candidate& object) {
  orv_tOid thread;
  return read_attribute(object.name, "ThreadObject", &thread) ? std::optional(thread) : std::nullopt;
}

bool is_user_process(io_mProcess process) {
  return process == io_mProcess_User || process == io_mProcess_User2 || process == io_mProcess_User3 ||
         process == io_mProcess_User4;
}

/// The hierarchy named IO below the Node object, which holds racks as the Node object itself does.
std::optional<orv_tOid> io_hierarchy(const std::string& node_name) {
  orv_tOid oid;
  orv_tCid cid;
  if (failed(gdh_NameToObjid((node_name + "-IO").c_str(), &oid)) || failed(gdh_GetObjectClass(oid, &cid))) {
    return std::nullopt;
  }
  return cid == orv_eClass_NodeHier || cid == orv_eClass_PlantHier ? std::optional(oid) : std::nullopt;
}

enum class Depth { kChildren, kSubtree };

/// Applies `step` to the objects below `parent`, in pre-order, until it fails; that is logged. A step that returns
/// `IO__TRV_NEXT` keeps the walk out of its object.
template <class Step>
orv_tStatus io_trv_child(orv_tOid parent, Depth depth, Step step) {
  return for_each_child(parent, [&](orv_tOid child) -> orv_tStatus {
    const orv_tStatus sts = step(child);
    if (failed(sts)) log_left_out(cdh_ObjidToAref(child), sts);

    const bool descend = ok(sts) && sts != IO__TRV_NEXT && depth == Depth::kSubtree;
    return descend ? io_trv_child(child, depth, step) : sts;
  });
}

/// Whether the racks that are being looked for are the Node agent's.
enum class Mode { kNode, kAgent };

class TreeBuilder {
 public:
  TreeBuilder(io_sCtx& ctx, TreePurpose purpose) : ctx_(ctx), swap_only_(purpose == TreePurpose::kSwapOnly) {}

  orv_tStatus io_init_agent(orv_tOid oid, Mode mode);

 private:
  orv_tStatus io_init_rack(orv_tOid oid, Mode mode);
  orv_tStatus io_init_card(orv_tOid oid, Mode mode);

  const Binding& binding_of(orv_tCid cid, io_eType type);
  orv_tStatus classify(orv_tOid oid, io_eType type, Candidate* object);

  bool selects_agent(const Candidate& object, Mode mode) const;
  bool selects_rack(const Candidate& object) const;
  bool selects_card(const Candidate& object) const;

  template <class Record>
  void take_methods(const Binding& binding, Record& record) const;
  int scan_interval(const Candidate& object) const;
  template <class Record>
  orv_tStatus append(const Candidate& object, Record**& list_end, Record** made) const;

  io_sCtx& ctx_;
  const bool swap_only_;
  std::map<std::pair<orv_tCid, io_eType>, Binding> bindings_;

  // Where the next record goes: an agent in the context, a rack in the last agent, a card in the last rack.
  io_sAgent** agents_end_ = &ctx_.agentlist;
  io_sRack** racks_end_ = nullptr;
  io_sCard** cards_end_ = nullptr;
};

const Binding& TreeBuilder::binding_of(orv_tCid cid, io_eType type) {
  const auto [place, is_new] = bindings_.try_emplace({cid, type});
  if (is_new) place->second = bind(cid, type);
  return place->second;
}

orv_tStatus TreeBuilder::classify(orv_tOid oid, io_eType type, Candidate* object) {
  object->oid = oid;
  const orv_tStatus sts = gdh_GetObjectClass(oid, &object->cid);
  if (ok(sts)) object->binding = &binding_of(object->cid, type);
  return sts;
}

bool TreeBuilder::selects_agent(const Candidate& object, Mode mode) const {
  if (swap_only_ && mode == Mode::kNode) return static_cast<bool>(object.binding->swap);
  if (!swap_only_ && ctx_.Process == io_mProcess_Profibus) {
    return (object.process.value_or(io_mProcess_All) & ctx_.Process) != 0;
  }
  return selects_rack(object);
}

bool TreeBuilder::selects_rack(const Candidate& object) const {
  if (swap_only_) return object.process && object.binding->swap;
  if (object.process && (*object.process & ctx_.Process) == 0) return false;

  const bool runs_in_plc = (object.process.value_or(io_mProcess_All) & io_mProcess_Plc) != 0;
  return !runs_in_plc || thread_of(object).value_or(ctx_.Thread) == ctx_.Thread;
}

bool TreeBuilder::selects_card(const Candidate& object) const {
  if (swap_only_) return object.process && object.binding->swap;
  if (!object.process) return is_user_process(ctx_.Process);
  return object.process == ctx_.Process && (ctx_.Process != io_mProcess_Plc || thread_of(object) == ctx_.Thread);
}

template <class Record>
void TreeBuilder::take_methods(const Binding& binding, Record& record) const {
  using Method = decltype(Record::Init);
  record.Close = binding.close.as<Method>();
  record.Swap = binding.swap.as<decltype(Record::Swap)>();
  if (!swap_only_) {
    record.Init = binding.init.as<Method>();
    record.Read = binding.read.as<Method>();
    record.Write = binding.write.as<Method>();
  }

  if (record.Read != nullptr) record.Action |= io_mAction_Read;
  if (record.Write != nullptr) record.Action |= io_mAction_Write;
  if (record.Swap != nullptr) record.Action |= io_mAction_Swap;
  record.initialised = record.Init == nullptr;
}

int TreeBuilder::scan_interval(const Candidate& object) const {
  float scan_time;
  if (!read_attribute(object.name, "ScanTime", &scan_time)) return 1;

  // In single precision, where 0.7 / 0.1 is 7.
  return saturated<int>(scan_time / ctx_.ScanTime + std::numeric_limits<float>::epsilon());
}

template <class Record>
orv_tStatus TreeBuilder::append(const Candidate& object, Record**& list_end, Record** made) const {
  DirectLink body(cdh_ObjidToAref(object.oid));
  if (failed(body.status())) return body.status();

  auto record = std::make_unique<Record>();
  record->Class = object.cid;
  record->Objid = object.oid;
  copy_text(record->Name, object.name);
  take_methods(*object.binding, *record);
  record->scan_interval = scan_interval(object);
  record->op = body.address();
  record->Dlid = body.release();

  *made = *list_end = record.release();
  list_end = &(*made)->next;
  return IO__SUCCESS;
}

orv_tStatus TreeBuilder::io_init_agent(orv_tOid oid, Mode mode) {
  Candidate object;
  if (const orv_tStatus sts = classify(oid, io_eType_Agent, &object); failed(sts)) return sts;
  if (!object.binding->has_driver) return IO__SUCCESS;

  if (const orv_tStatus sts = read_name_and_process(object); failed(sts)) return sts;
  if (!selects_agent(object, mode)) return IO__SUCCESS;

  io_sAgent* agent = nullptr;
  if (const orv_tStatus sts = append(object, agents_end_, &agent); failed(sts)) return sts;
  agent->Process = object.process.value_or(io_mProcess_All);

  racks_end_ = &agent->racklist;
  const auto add_rack = [&](orv_tOid child) { return io_init_rack(child, mode); };
  io_trv_child(oid, Depth::kChildren, add_rack);
  if (object.cid == orv_eClass_Node) {
    if (const std::optional<orv_tOid> more = io_hierarchy(object.name)) io_trv_child(*more, Depth::kChildren, add_rack);
  }
  return IO__SUCCESS;
}

orv_tStatus TreeBuilder::io_init_rack(orv_tOid oid, Mode mode) {
  Candidate object;
  if (const orv_tStatus sts = classify(oid, io_eType_Rack, &object); failed(sts)) return sts;
  if (mode == Mode::kNode && binding_of(object.cid, io_eType_Agent).is_of_kind) return IO__TRV_NEXT;
  if (!object.binding->is_of_kind) return IO__SUCCESS;  // A rack needs no driver: it may only hold cards.

  if (const orv_tStatus sts = read_name_and_process(object); failed(sts)) return sts;
  if (!selects_rack(object)) return IO__TRV_NEXT;

  io_sRack* rack = nullptr;
  if (const orv_tStatus sts = append(object, racks_end_, &rack); failed(sts)) return sts;
  rack->Process = object.process.value_or(io_mProcess_All);
  rack->AgentControlled = mode == Mode::kAgent;

  cards_end_ = &rack->cardlist;
  io_trv_child(oid, Depth::kChildren, [&](orv_tOid child) { return io_init_card(child, mode); });
  return IO__TRV_NEXT;
}

orv_tStatus TreeBuilder::io_init_card(orv_tOid oid, Mode mode) {
  Candidate object;
  if (const orv_tStatus sts = classify(oid, io_eType_Card, &object); failed(sts)) return sts;
  if (!object.binding->has_driver) return IO__SUCCESS;

  if (const orv_tStatus sts = read_name_and_process(object); failed(sts)) return sts;
  if (!selects_card(object)) return IO__SUCCESS;

  ChannelPlan plan;
  if (const orv_tStatus sts = plan_channels(oid, object.cid, object.name, &plan); failed(sts)) return sts;

  io_sCard* card = nullptr;
  if (const orv_tStatus sts = append(object, cards_end_, &card); failed(sts)) return sts;
  card->AgentControlled = mode == Mode::kAgent;
  card->chanlist = std::make_unique<io_sChannel[]>(plan.entries).release();
  card->ChanListSize = plan.entries;  // Only now, so that a card left without its array counts as having none.

  return swap_only_ ? IO__SUCCESS : link_channels(ctx_, *card, object.name, plan);
}

/// Frees the records of a list from the front, each after `free_parts` has dealt with what it holds.
template <class Record, class FreeParts>
void free_list(Record*& list, FreeParts free_parts) {
  while (list != nullptr) {
    const std::unique_ptr<Record> record(std::exchange(list, list->next));
    free_parts(*record);
    record->Local.reset();
    drop_link(record->Dlid);
  }
}

void free_channels(io_sCard& card) {
  card.Local.reset();  // It may point into the channels.
  const std::unique_ptr<io_sChannel[]> entries(card.chanlist);
  for (io_sChannel& entry : channels(card)) unlink_channel(entry);
}

}  // namespace

orv_tStatus build_tree(io_sCtx& ctx, orv_tOid node, TreePurpose purpose) {
  TreeBuilder builder(ctx, purpose);
  if (const orv_tStatus sts = builder.io_init_agent(node, Mode::kNode); failed(sts)) return sts;

  io_trv_child(node, Depth::kSubtree, [&](orv_tOid oid) { return builder.io_init_agent(oid, Mode::kAgent); });
  return IO__SUCCESS;
}

void free_tree(io_sCtx& ctx) {
  free_list(ctx.agentlist, [](io_sAgent& agent) {
    free_list(agent.racklist, [](io_sRack& rack) { free_list(rack.cardlist, free_channels); });
  });
}

}  // namespace orv::io
