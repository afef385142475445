// A redundancy context, its way to and from the twin, and the node's role.
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "base/clock.h"
#include "base/dcli.h"
#include "base/descriptor.h"
#include "base/files.h"
#include "base/text.h"
#include "base/time.h"
#include "plc/bodies.h"
#include "plc/redu.h"

using namespace orv;
using namespace orv::plc;

namespace {

// Keeps the two kinds of message apart: priority 3 gives 1003 for the table and 3 for cyclic
// messages.
constexpr int kTableIdOffset = 1000;
constexpr qcom_sQattr kReceiveQueue{qcom_eQtype_private, 100};
constexpr orv_tUInt32 kLargestMessage = 111'000;
constexpr std::size_t kWordsOfANode = 5;

// Sends the bytes of the record as they lie in memory, so `Message` must be a flat structure
// without pointers to data of its own.
template <class Message>
orv_tStatus send_record(redu_tCtx ctx, const Message& message) {
  return redu_send(ctx, &message, sizeof message, 0);
}

// Splits at white space, and several blanks in a row give no empty words.
std::vector<std::string> words_of(const char* line) {
  std::istringstream stream(line);
  return {std::istream_iterator<std::string>(stream), {}};
}

bool lists_node(std::FILE* file, std::string_view node) {
  orv_tString256 line;
  while (dcli_read_line(line, sizeof line, file)) {
    if (line[0] == '#' || line[0] == '!') continue;

    const std::vector<std::string> words = words_of(line);
    // A shorter line, a blank one included, ends the list, and nodes below it are not looked at.
    // Comment lines are skipped before this test and may stand anywhere above.
    if (words.size() < kWordsOfANode) break;
    if (words.front() == node) return true;
  }
  return false;
}

}  // namespace

orv_tStatus redu_init(redu_tCtx* ctx, orv_sNode* nodep, orv_sClass_RedcomPacket* packetp) {
  *ctx = nullptr;
  const int prio = packetp->Prio;
  // Members not named here start empty or zero, which is the state without a table: no entries,
  // and a zero `table_version`.
  auto context = std::make_unique<redu_sCtx>(redu_sCtx{.packetp = packetp,
                                                       .nodep = nodep,
                                                       .send_qid = redu_cQredcom,
                                                       .rcv_qid = receive_queue(prio),
                                                       .prio = prio,
                                                       .msgid_table = prio + kTableIdOffset,
                                                       .msgid_cyclic = prio});

  orv_tStatus sts = QCOM__SUCCESS;
  // A queue of this identity may remain from an earlier context and would stand in the way of the
  // new one. There may be none, so the outcome is not asked for.
  qcom_DeleteQ(nullptr, &context->rcv_qid);
  // On failure the context is freed on return, and the caller's pointer keeps the null written at
  // the start.
  if (!qcom_CreateQ(&sts, &context->rcv_qid, &kReceiveQueue, "RedcomRcv")) return sts;

  *ctx = context.release();
  return REDU__SUCCESS;
}

void redu_free(redu_tCtx ctx) { delete ctx; }

orv_tStatus redu_send(redu_tCtx ctx, const void* msg, int size, unsigned msg_id) {
  // The cast only satisfies the type of `data`. As the message is copied, callers may pass a
  // temporary, as `send_record` does. `size` must not be negative, since it becomes unsigned here.
  const qcom_sPut put{.msg_id = msg_id,
                      .prio = static_cast<orv_tUInt32>(ctx->prio),
                      .allocate = 1,
                      .size = static_cast<orv_tUInt32>(size),
                      .data = const_cast<void*>(msg)};
  orv_tStatus sts = QCOM__SUCCESS;
  qcom_Put(&sts, &ctx->send_qid, &put);
  return sts;
}

orv_tStatus redu_send_table_request(redu_tCtx ctx) {
  if (tmlog & tm_mLog_redundancy) tm_log(0, __func__, "Redu seding table request");
  return send_record(ctx, redu_sHeader{redu_eMsgType_TableRequest});
}

orv_tStatus redu_send_table_version_request(redu_tCtx ctx) {
  if (tmlog & tm_mLog_general) tm_log(0, __func__, "");
  return send_record(ctx, redu_sHeader{redu_eMsgType_TableVersionRequest});
}

// Without a table the version sent is zero.
orv_tStatus redu_send_table_version(redu_tCtx ctx) {
  if (tmlog & tm_mLog_redundancy) tm_log(0, __func__, "Redu seding table version");
  return send_record(ctx, redu_sTableVersionMsg{.h = {redu_eMsgType_TableVersion}, .version = ctx->table_version});
}

orv_tStatus redu_receive(redu_tCtx ctx, unsigned timeout, int* size, void** msg) {
  qcom_sGet get{.maxSize = kLargestMessage};
  // `*size` and `*msg` are written only when a message came, so the caller must test the status
  // before using either. The context keeps the status as well.
  if (qcom_Get(&ctx->queue_status, &ctx->rcv_qid, &get, static_cast<int>(timeout)) != nullptr) {
    *size = static_cast<int>(get.size);
    *msg = get.data;
  }
  return ctx->queue_status;
}

orv_tStatus redu_get_initial_state(const char* nodename, int busid, int* state) {
  orv_tFileName path;
  // Node "alpha" on bus 517 gives ld_redcom_alpha_0517.dat. The translation then replaces the path
  // in its own buffer.
  format_text(path, "%sld_redcom_%s_%04d.dat", "$orvp_load/", nodename, busid);
  dcli_translate_filename(path, path);

  const File file(std::fopen(path, "r"));
  // The two failures differ on purpose: no file at all, or a file that does not name this node.
  // Neither touches `*state`.
  if (file == nullptr) return REDU__REDCOMFILE;
  if (!lists_node(file.get(), nodename)) return REDU__LOCALNODE;

  *state = orv_eRedundancyState_Init;
  return REDU__SUCCESS;
}

orv_tStatus redu_set_state(orv_eRedundancyState state) {
  orv_sClass_RedcomConfig* config = nullptr;
  if (const orv_tStatus sts = get_first_body(orv_eClass_RedcomConfig, &config); failed(sts)) return sts;

  // The role does not change here: a request flag is raised in the RedcomConfig object. Any other
  // state raises none and still returns success.
  if (state == orv_eRedundancyState_Passive) config->SetPassive = 1;
  if (state == orv_eRedundancyState_Off) config->SetOff = 1;
  if (state == orv_eRedundancyState_Active) config->SetActive = 1;
  return REDU__SUCCESS;
}

orv_tStatus redu_appl_init(redu_tCtx* ctx, orv_sClass_RedcomPacket* packetp) {
  orv_sNode* node = nullptr;
  const orv_tStatus sts = get_node_body(&node);
  // Without the Node object `redu_init` is not called, and `*ctx` is left as it was.
  return ok(sts) ? redu_init(ctx, node, packetp) : sts;
}

orv_tStatus redu_appl_send(redu_tCtx ctx, void* msg, int size, orv_tTime version, unsigned msg_id) {
  const redu_sMsgHeader header{{redu_eMsgType_Cyclic}, static_cast<orv_tUInt32>(size), version};
  // The test must precede the copy, which would otherwise write past the end of a message smaller
  // than the header.
  if (size < int{sizeof header}) return GDH__SIZE;
  std::memcpy(msg, &header, sizeof header);

  const orv_tStatus sts = redu_send(ctx, msg, size, msg_id);
  if (failed(sts)) return sts;

  // Only messages that were accepted for sending count in the statistics.
  ++ctx->packetp->TransmitCnt;
  ctx->packetp->PacketSize = size;
  return sts;
}

orv_tStatus redu_appl_receive(redu_tCtx ctx, unsigned timeout, void** msg, int* size) {
  const orv_tStatus sts = redu_receive(ctx, timeout, size, msg);
  if (ok(sts)) {
    ++ctx->packetp->ReceiveCnt;
    ctx->packetp->PacketSize = *size;
  } else if (sts != QCOM__TMO) {
    // A timeout has already used up the time. Other failures can return at once, and a caller that
    // receives in a loop would then spin; with a `timeout` of 1000 it is held for a second
    // instead.
    sleep_for(std::chrono::milliseconds(static_cast<int>(timeout)));
  }
  return sts;
}
