#include "standin/twin_relay.h"

#include <sys/socket.h>

#include "base/codes.h"
#include "messaging/qdb.h"
#include "plc/redu.h"
#include "standin/check.h"

namespace standin {
namespace {

/// Keeps a twin that has stalled from filling the message pool.
constexpr qcom_sQattr kBoundedQueue{qcom_eQtype_private, 100};

/// Precedes each message on the link.
struct Frame {
  orv_tUInt32 prio;
  orv_tUInt32 size;
};

/// A get does not tell the priority, but the header in front of a message received in place holds it.
orv_tUInt32 priority_of(void* message) { return (static_cast<qdb_sBuffer*>(message) - 1)->b.prio; }

bool receive_all(int link, void* data, std::size_t size) {
  return size == 0 || recv(link, data, size, MSG_WAITALL) == static_cast<ssize_t>(size);
}

/// Until the queue is deleted.
void send_to_twin(int link) {
  std::vector<std::uint8_t> bytes;
  for (qcom_sGet get{}; qcom_Get(nullptr, &redu_cQredcom, &get, qcom_cTmoEternal) != nullptr; get = {}) {
    bytes.resize(sizeof(Frame) + get.size);
    orv::ByteWriter(bytes, std::endian::native)
        .bytes(orv::bytes_of(Frame{priority_of(get.data), get.size}))
        .bytes({static_cast<const std::uint8_t*>(get.data), get.size});
    qcom_Free(nullptr, get.data);

    send(link, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
}

/// Until the link is closed.
void receive_from_twin(int link) {
  std::vector<std::uint8_t> bytes;
  for (Frame frame; receive_all(link, &frame, sizeof frame);) {
    bytes.resize(frame.size);
    if (!receive_all(link, bytes.data(), bytes.size())) return;

    const qcom_sQid queue = orv::plc::receive_queue(static_cast<int>(frame.prio));
    const qcom_sPut put{.prio = frame.prio, .size = frame.size, .data = bytes.data()};
    qcom_Put(nullptr, &queue, &put);
  }
}

}  // namespace

TwinRelay::TwinRelay(orv::Descriptor link) : link_(std::move(link)) {
  orv_tStatus sts = QCOM__SUCCESS;
  qcom_sQid queue = redu_cQredcom;
  qcom_CreateQ(&sts, &queue, &kBoundedQueue, "Redcom");
  check(sts, "creating the redundancy queue");

  sender_ = std::thread(send_to_twin, link_.get());
  receiver_ = std::thread(receive_from_twin, link_.get());
}

TwinRelay::~TwinRelay() {
  shutdown(link_.get(), SHUT_RDWR);
  qcom_DeleteQ(nullptr, &redu_cQredcom);
  sender_.join();
  receiver_.join();
}

}  // namespace standin
