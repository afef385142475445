/*
 * Wraps libmodbus links as clients that throw on failure, and as a device that answers from tables
 * in memory. A TCP device accepts a client, answers it until it leaves, then waits for the next; a
 * serial device has one open line and goes straight to answering. Either way one thread does the
 * work, waiting without limit for data or the stop signal, and shares the tables with their other
 * users under a mutex.
 */
#include "standin/modbus_peer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <stdexcept>

namespace standin {
namespace {

using orv::drivers::kForever;
using orv::drivers::Readiness;
using orv::drivers::wait_readable;

constexpr char kLoopback[] = "127.0.0.1";

// Reads `errno`, so it has to be called before anything else can change it.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + modbus_strerror(errno)); }

// Owns the link while it sets it up, so a failed connection closes and frees it as the exception
// leaves.
ModbusLink connected(ModbusLink link, int unit, const std::string& name) {
  constexpr int kResponseSeconds = 10;  // On a loaded machine the usual half second is too little.
  modbus_set_slave(link.get(), unit);
  modbus_set_response_timeout(link.get(), kResponseSeconds, 0);
  if (modbus_connect(link.get()) != 0) fail(name);
  return link;
}

}  // namespace

void ModbusCloser::operator()(modbus_t* link) const {
  modbus_close(link);
  modbus_free(link);
}

ModbusLink connect_modbus(std::uint16_t port, int unit) {
  return connected(ModbusLink(modbus_new_tcp(kLoopback, port)), unit, "port " + std::to_string(port));
}

ModbusLink connect_modbus(const std::string& line, int unit) {
  return connected(ModbusLink(modbus_new_rtu(line.c_str(), 9600, 'N', 8, 1)), unit, line);
}

ModbusDevice::ModbusDevice(std::uint16_t port, std::chrono::microseconds delay)
    : link_(modbus_new_tcp(kLoopback, port)), delay_(delay), listener_(modbus_tcp_listen(link_.get(), 1)) {
  // The thread starts in the body, not in the initializer list, so that a port that cannot be
  // opened throws before there is a thread to join.
  if (!listener_) fail("port " + std::to_string(port));

  // Or the second of two answers in a row would wait for the client's delayed acknowledgement of the first.
  const int on = 1;
  // Set on the listener because the sockets that Linux accepts from it inherit the option.
  setsockopt(listener_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  thread_ = std::thread(&ModbusDevice::accept_clients, this);
}

ModbusDevice::ModbusDevice(const std::string& line, int unit)
    : link_(connect_modbus(line, unit)), thread_(&ModbusDevice::answer_requests, this) {}

ModbusDevice::~ModbusDevice() {
  // The thread waits without a time limit, so `join` would hang if the signal were not raised
  // first.
  stop_.raise();
  thread_.join();
}

void ModbusDevice::accept_clients() {
  while (wait_readable(listener_.get(), kForever, &stop_) == Readiness::kReady) {
    modbus_set_socket(link_.get(), accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    answer_requests();
    // Closes the client's socket; the listener is a descriptor of its own and stays open for the
    // next client.
    modbus_close(link_.get());
  }
}

void ModbusDevice::answer_requests() {
  while (wait_readable(modbus_get_socket(link_.get()), kForever, &stop_) == Readiness::kReady) {
    std::uint8_t request[MODBUS_MAX_ADU_LENGTH];
    const int size = modbus_receive(link_.get(), request);
    // The client has gone or its request was unusable: for TCP, `accept_clients` then closes the
    // connection and takes the next one.
    if (size < 0) return;
    if (size == 0) continue;  // For another unit.

    std::this_thread::sleep_for(delay_);
    // Taken after the delay, so the tables can still be changed while an answer is pending, and
    // the answer shows that change. `modbus_reply` also carries out write requests, which needs
    // the same lock.
    const std::scoped_lock lock(mutex_);
    modbus_reply(link_.get(), request, size, mapping_.get());
  }
}

}  // namespace standin
