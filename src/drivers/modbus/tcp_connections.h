// The clients of a Modbus TCP server: one thread accepts them, and each is served by a thread of its own.
#pragma once

#include "drivers/driver_thread.h"
#include "drivers/modbus/classes.h"
#include "drivers/modbus/serving.h"
#include "drivers/socket.h"

namespace orv::modbus::tcp {

/// The threads have the scheduling of the one that calls `start`, and end with the object.
class Connections {
 public:
  /// `name`, which the log gives, `server` and `service` must outlive the object. The service's mutex also guards the
  /// slots.
  Connections(const char* name, orv_sClass_Modbus_TCP_Server& server, const Service& service, drivers::Socket listener);
  ~Connections();

  orv_tStatus start();

 private:
  static constexpr std::size_t kSlots = 20;

  /// The accept thread fills a slot, and the slot's own thread frees it. It is not filled again before that thread has
  /// been joined or has detached itself. Which of the two is settled under the mutex: a thread whose slot has been
  /// dismissed is joined by the dismisser, and any other detaches itself as it frees its slot.
  struct io_sServerConnection {
    Connections* owner = nullptr;
    bool occupied = false;
    drivers::Socket c_socket;
    drivers::Endpoint addr;
    orv_tTime last_req_time{};
    std::atomic<bool> dismissed = false;  ///< The server, not the client, ends the connection.
    drivers::DriverThread t;              ///< The accept thread's alone.
  };

  // In the accept thread.
  static void* mb_connect(void* arg);
  void accept_client();
  void close_connections_of(std::uint32_t host);
  io_sServerConnection& find_free_slot();
  io_sServerConnection& slot_to_take();
  void open_connection(io_sServerConnection& slot, drivers::Socket socket, drivers::Endpoint client);

  /// Ends the connection, if there is one, and tells so. Waits until the slot is free and its thread is gone or
  /// detached.
  bool mb_close_connection(io_sServerConnection& slot);

  // In a connection's thread. False: the connection is at its end.
  static void* mb_receive(void* data);
  bool receive(io_sServerConnection& slot, rec_buf& received);
  bool answer_requests(io_sServerConnection& slot, rec_buf& received);
  bool answer_request(io_sServerConnection& slot, const mbap_header& head, ByteView pdu);

  void free_slot(io_sServerConnection& slot, bool by_its_thread);
  bool is_disabled() const { return shared(server_.DisableServer) != orv_eYesNoEnum_No; }

  const char* name_;
  orv_sClass_Modbus_TCP_Server& server_;
  const Service& service_;
  drivers::Socket listener_;
  drivers::StopSignal stop_;
  drivers::DriverThread accept_thread_;
  std::array<io_sServerConnection, kSlots> slots_;
};

}  // namespace orv::modbus::tcp
