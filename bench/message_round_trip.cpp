// A 64-byte request that another process answers, over a bare ping-pong on a process-shared mutex and condition.
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "bench/compare.h"
#include "messaging/qdb.h"
#include "standin/message_system.h"

namespace {

constexpr int kTrips = 5000;
constexpr int kPatience = 10000;
// Both processes use this fixed address, so the client can send without first learning it from the
// server.
constexpr qcom_sQid kServerQueue{100, 0};

using Payload = std::array<char, 64>;

/// The mean time of a `trip`, while another process runs `serve`. The first trip finds the two ready and is not timed.
template <class Serve, class Trip>
double time_trips(Serve serve, Trip trip) {
  // The child starts with a copy of everything set up so far, so whatever the two share must exist
  // before this call.
  const pid_t server = fork();
  if (server == 0) {
    // One more than the timed trips, for the untimed first one: 5,001 in all. With fewer the last
    // trip would find no server; with more the server would still be waiting when the parent calls
    // `waitpid`.
    serve(kTrips + 1);
    // Leaves without unwinding, so objects copied from the parent, such as its message system, are
    // not destroyed a second time by the child.
    _exit(0);
  }

  trip();
  const double each = bench::nanoseconds_each(kTrips, trip);
  waitpid(server, nullptr, 0);
  return each;
}

void answer_requests(int count) {
  // The fork copied the parent's handle. The child drops it before `qcom_Init`, so that it
  // registers as a process of its own.
  orv::messaging::drop_handle();
  qcom_Init(nullptr, nullptr, "server");
  qcom_AttachQ(nullptr, &kServerQueue);

  for (int i = 0; i < count; ++i) {
    qcom_sGet request{};
    // Gives up when no request arrives within the patience, so a client that has failed does not
    // leave this process waiting for good.
    if (qcom_Get(nullptr, &kServerQueue, &request, kPatience) == nullptr) return;

    // Sends the request's own data back, so the reply has the same 64 bytes and the server
    // prepares no payload.
    const qcom_sPut reply{.size = request.size, .data = request.data};
    qcom_Reply(nullptr, &request, &reply);
  }
}

/// It has no owner yet, so that it can take the first request before the server has registered.
void add_server_queue() {
  // Held until the function returns, so it covers both the adding of the queue and the setting of
  // its type.
  const orv::messaging::ScopeLock lock;
  qdb_AddQue(nullptr, kServerQueue.qix)->type = qdb_eQue_private;
}

double request_and_reply() {
  const standin::MessageSystem system;
  // Must come before `time_trips` forks, as the first request may be sent before the child has
  // attached the queue.
  add_server_queue();

  Payload payload{};
  const qcom_sPut request{.reply = system.queue(), .size = sizeof payload, .data = payload.data()};
  return time_trips(answer_requests, [&] {
    void* reply = qcom_Request(nullptr, &kServerQueue, &request, &system.queue(), nullptr, kPatience, 0);
    if (!qcom_Free(nullptr, reply)) throw std::runtime_error("no reply");
  });
}

/// One payload that two processes pass back and forth.
class Table {
 public:
  // Names whose turn it is to take the payload, which is also the condition that `await` waits
  // for.
  enum Side { kClient, kServer };

  Table() {
    pthread_mutexattr_t mutex_attributes;
    pthread_mutexattr_init(&mutex_attributes);
    // Without this attribute, and the same one on the condition below, POSIX leaves use from two
    // processes undefined.
    pthread_mutexattr_setpshared(&mutex_attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutex_init(&mutex_, &mutex_attributes);

    pthread_condattr_t cond_attributes;
    pthread_condattr_init(&cond_attributes);
    pthread_condattr_setpshared(&cond_attributes, PTHREAD_PROCESS_SHARED);
    pthread_cond_init(&cond_, &cond_attributes);
  }

  void pass(Side to, const Payload& payload) {
    pthread_mutex_lock(&mutex_);
    payload_ = payload;
    turn_ = to;
    // One signal is enough, since at most the other side is waiting. As `turn_` changes under the
    // mutex, a side that comes late sees the new turn and does not wait.
    pthread_cond_signal(&cond_);
    pthread_mutex_unlock(&mutex_);
  }

  Payload await(Side side) {
    pthread_mutex_lock(&mutex_);
    while (turn_ != side) pthread_cond_wait(&cond_, &mutex_);
    // Copied while the mutex is held, so the other side can't overwrite it halfway.
    const Payload payload = payload_;
    pthread_mutex_unlock(&mutex_);
    return payload;
  }

 private:
  pthread_mutex_t mutex_;
  pthread_cond_t cond_;
  // The client moves first: a server that is ready early waits until the first `pass` hands it the
  // turn.
  Side turn_ = kClient;
  Payload payload_{};
};

double ping_pong() {
  // Shared and anonymous, so the mapping needs no file and the forked child sees the same pages.
  // Private memory would give each process a table of its own, and both would wait forever.
  void* memory = mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("no shared memory");
  Table& table = *std::construct_at(static_cast<Table*>(memory));

  const auto serve = [&](int count) {
    // The inner `await` runs first: it takes the client's payload, and `pass` then returns that
    // payload with the turn.
    for (int i = 0; i < count; ++i) table.pass(Table::kClient, table.await(Table::kServer));
  };
  return time_trips(serve, [&] {
    table.pass(Table::kServer, {});
    table.await(Table::kClient);
  });
}

}  // namespace

int main() {
  bench::compare({.name = "message_round_trip",
                  .limit = 1.5,
                  .unit = "ns",
                  .ours = [] { return bench::in_own_process(request_and_reply); },
                  .floor = [] { return bench::in_own_process(ping_pong); }});
}
