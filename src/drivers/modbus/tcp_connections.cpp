#include "drivers/modbus/tcp_connections.h"

#include "base/clock.h"
#include "base/errh.h"
#include "base/status.h"
#include "base/time.h"

namespace orv::modbus::tcp {
namespace {

using drivers::Readiness;
using threads::MutexLock;

/// A lack of descriptors or memory lasts, and the thread has real-time priority.
constexpr std::chrono::milliseconds kPauseOnFailedAccept{200};

}  // namespace

Connections::Connections(const char* name, orv_sClass_Modbus_TCP_Server& server, const Service& service,
                         drivers::Socket listener)
    : name_(name), server_(server), service_(service), listener_(std::move(listener)) {
  for (io_sServerConnection& slot : slots_) slot.owner = this;
}

Connections::~Connections() {
  stop_.raise();
  accept_thread_.join();
  for (io_sServerConnection& slot : slots_) mb_close_connection(slot);
}

orv_tStatus Connections::start() {
  return stop_ ? accept_thread_.start("mb_connect", mb_connect, this) : IO__ERRINIDEVICE;
}

void* Connections::mb_connect(void* arg) {
  auto& self = *static_cast<Connections*>(arg);
  while (self.listener_.wait_readable(drivers::kForever, &self.stop_) != Readiness::kStopped) self.accept_client();
  return nullptr;
}

void Connections::accept_client() {
  drivers::Endpoint client;
  drivers::Socket socket = listener_.accept(&client);
  if (!socket) {
    errh_Error("Error accept IO modbus tcp server %s, %d", name_, listener_.fd());
    stop_.pause(kPauseOnFailedAccept);
    return;
  }
  if (is_disabled()) return;

  errh_Info("Connection accepted for IO modbus tcp server %s, %d", name_, socket.fd());
  close_connections_of(client.address);
  open_connection(find_free_slot(), std::move(socket), client);
}

/// A host that connects again has lost its connection, perhaps without a word. The handles of threads that have ended
/// are dropped on the way.
void Connections::close_connections_of(std::uint32_t host) {
  const auto stays = [&](const io_sServerConnection& slot) {
    const MutexLock lock(service_.mutex);
    return slot.occupied && slot.addr.address != host;
  };
  for (io_sServerConnection& slot : slots_) {
    if (slot.t.is_joinable() && !stays(slot)) mb_close_connection(slot);
  }
}

Connections::io_sServerConnection& Connections::find_free_slot() {
  io_sServerConnection& slot = slot_to_take();
  if (mb_close_connection(slot)) errh_Info("Connection closed, IO modbus tcp server %s, %d", name_, listener_.fd());
  return slot;
}

/// The first free one, or else the one that has gone longest without a request.
Connections::io_sServerConnection& Connections::slot_to_take() {
  const MutexLock lock(service_.mutex);
  const auto free = std::ranges::find(slots_, false, &io_sServerConnection::occupied);
  if (free != slots_.end()) return *free;

  const auto is_earlier = [](const orv_tTime& a, const orv_tTime& b) { return time_Acomp(&a, &b) < 0; };
  return *std::ranges::min_element(slots_, is_earlier, &io_sServerConnection::last_req_time);
}

void Connections::open_connection(io_sServerConnection& slot, drivers::Socket socket, drivers::Endpoint client) {
  {
    const MutexLock lock(service_.mutex);
    slot.occupied = true;
    slot.dismissed = false;
    slot.c_socket = std::move(socket);
    slot.addr = client;
    slot.last_req_time = wall_now();
    ++shared(server_.Connections);
  }

  if (failed(slot.t.start("mb_receive", mb_receive, &slot))) {
    errh_Error("Error creating thread IO modbus tcp server %s, %d", name_, listener_.fd());
    free_slot(slot, /*by_its_thread=*/false);
  }
}

bool Connections::mb_close_connection(io_sServerConnection& slot) {
  bool was_open = false;
  {
    const MutexLock lock(service_.mutex);
    was_open = slot.occupied;
    if (was_open) {
      slot.dismissed = true;
      slot.c_socket.shut_down();
    }
  }

  // A thread that freed its slot before it was dismissed has detached itself.
  if (was_open) {
    slot.t.join();
  } else {
    slot.t.forget();
  }
  return was_open;
}

void* Connections::mb_receive(void* data) {
  auto& slot = *static_cast<io_sServerConnection*>(data);
  Connections& self = *slot.owner;

  rec_buf received;
  while (self.receive(slot, received) && self.answer_requests(slot, received)) continue;

  if (!slot.dismissed) errh_Error("Connection lost for IO modbus tcp server %s, %d", self.name_, slot.c_socket.fd());
  self.free_slot(slot, /*by_its_thread=*/true);
  return nullptr;
}

bool Connections::receive(io_sServerConnection& slot, rec_buf& received) {
  const bool is_ready = slot.c_socket.wait_readable(drivers::kForever) == Readiness::kReady;
  if (slot.dismissed) return false;

  const drivers::Transfer got = slot.c_socket.receive(received.room());
  if (!is_ready || got.failed()) {
    ++shared(server_.ErrorCount);
    return false;
  }

  received.add(got.size);
  if (is_disabled()) received.clear();
  return !got.ended();
}

bool Connections::answer_requests(io_sServerConnection& slot, rec_buf& received) {
  while (const std::optional<mbap_header> head = received.head()) {
    if (head->frame_size() > rec_buf::kSize) return false;

    // Where the next request begins is anybody's guess after this one.
    if (head->length == 0) {
      ++shared(server_.RX_packets);
      received.clear();
      break;
    }

    const std::optional<ByteView> pdu = received.take_pdu();
    if (!pdu) break;
    if (!answer_request(slot, *head, *pdu)) return false;
  }
  return true;
}

bool Connections::answer_request(io_sServerConnection& slot, const mbap_header& head, ByteView pdu) {
  ++shared(server_.RX_packets);
  {
    const MutexLock lock(service_.mutex);
    slot.last_req_time = wall_now();
  }

  FrameBuffer buffer;
  const ByteView answer = serve(service_, head.unit_id, pdu, buffer);
  if (answer.empty()) {
    ++shared(server_.ErrorCount);
    return true;
  }

  FrameBuffer frame;
  if (!slot.c_socket.send(make_frame(frame, head, answer))) return false;

  ++shared(server_.TX_packets);
  return true;
}

/// A thread that frees its own slot detaches itself unless the slot has been dismissed, since nobody would join it
/// before the slot is taken again, perhaps never. Deciding that under the mutex is what keeps a thread from being both
/// joined and detached. Once the mutex is free the slot may be taken again and the server closed.
void Connections::free_slot(io_sServerConnection& slot, bool by_its_thread) {
  drivers::Socket socket;  // Closed last, so that a scan does not wait for that.
  const MutexLock lock(service_.mutex);
  socket = std::move(slot.c_socket);
  slot.occupied = false;
  --shared(server_.Connections);
  if (by_its_thread && !slot.dismissed) pthread_detach(pthread_self());
}

}  // namespace orv::modbus::tcp
