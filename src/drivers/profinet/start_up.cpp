// From the device files to a bus that is online.
#include <arpa/inet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>

#include "base/errh.h"
#include "base/out_of_memory.h"
#include "base/text.h"
#include "drivers/profinet/event_thread.h"
#include "drivers/profinet/requests.h"
#include "drivers/profinet/service_channel.h"
#include "drivers/socket.h"
#include "io/driver.h"

namespace orv::profinet {
namespace {

// Passed to `pnak_start_stack` as the role in which the stack runs.
constexpr PN_U16 kControllerRole = 1;
// Both the mode that `go_online` asks for and the one that `await_online` must read back.
constexpr PN_U16 kOnline = 1;
constexpr orv_tUInt16 kControllerVendor = 0x117;

/// The address or the mask of a network interface, as `request` asks.
std::optional<std::uint32_t> interface_address(std::string_view interface, unsigned long request) {
  // The socket is only a handle for the ioctl; nothing is sent on it. If it could not be opened,
  // its descriptor is -1, the ioctl fails and there is no address.
  ifreq question{};
  const drivers::Socket socket = drivers::Socket::udp();
  if (!copy_text(question.ifr_name, interface) || ioctl(socket.fd(), request, &question) != 0) return std::nullopt;

  // The kernel answers in network byte order. The mask comes back in a union with `ifr_addr`, so
  // this one read serves both requests.
  return ntohl(std::bit_cast<sockaddr_in>(question.ifr_addr).sin_addr.s_addr);
}

// Without an address, both the text and the bytes stay as they were.
void take_address(std::optional<std::uint32_t> address, std::span<char> text, orv_tUInt8 (&reversed)[4]) {
  if (!address) return;

  copy_text(text, drivers::dotted(*address));
  store<std::uint32_t>(reversed, *address, std::endian::little);
}

// The rack gets views of the device's own buffers, so these must stay where they are for as long
// as the rack uses them. A direction without an IOCR stays as `emplace` made it.
void give_rack_its_data(PnDeviceData& device) {
  auto& rack = device.rack->Local.emplace<io_sPnRackLocal>();
  if (PnIOCRData* iocr = device.find_iocr(kInputIocr)) {
    rack.bytes_of_input = iocr->clean_io_data_length;
    rack.inputs = ByteSpan(iocr->clean_io_data);
  }
  if (PnIOCRData* iocr = device.find_iocr(kOutputIocr)) {
    rack.bytes_of_output = iocr->clean_io_data_length;
    rack.outputs = ByteSpan(iocr->clean_io_data);
  }
}

// Keeps `configurations_` and `local_.device_data` in step: one device reference indexes both, and
// 0 is the controller itself. Whatever appends to one must append to the other.
class StartUp {
 public:
  StartUp(io_sAgentLocal& local, io_sAgent& agent)
      : local_(local), agent_(agent), controller_(io::body_of<orv_sClass_PnControllerSoftingPNAK>(agent)) {}

  void run();

 private:
  void add_controller();
  void add_device(io_sRack& rack);
  void download(std::size_t reference);
  bool go_online();
  void await_online();
  void activate_devices();

  /// Whether `result` is `PNAK_OK`; if not, the bus has failed and `complaint` is logged with it.
  bool check(T_PNAK_RESULT result, const char* complaint);
  void fail(T_PNAK_RESULT result, const char* complaint);

  io_sAgentLocal& local_;
  io_sAgent& agent_;
  orv_sClass_PnControllerSoftingPNAK& controller_;
  std::deque<GsdmlDeviceData> configurations_;  ///< By device reference.
};

// A step that fails marks the controller and logs, but does not end the sequence, so the devices
// are laid out and their racks get their data even when the stack did not start.
void StartUp::run() {
  errh_Info("Initializing interface for Profinet IO Master %s", agent_.Name);
  add_controller();
  for (io_sRack& rack : io::racks(agent_)) add_device(rack);

  const bool has_started =
      check(pnak_start_stack(kChannel, kControllerRole), "Starting profistack returned with error code: %d");
  for (std::size_t reference = 0; reference < configurations_.size(); ++reference) download(reference);
  call_service(local_, pack_set_identification_req);

  // Only a stack that is on its way online will ever report a new state.
  if (go_online() && has_started) await_online();

  activate_devices();
  // Starts at 1, as reference 0 is the controller.
  for (std::size_t reference = 1; reference < local_.reference_count(); ++reference) {
    call_service(local_, pack_get_device_state_req, reference);
  }
}

// Must run before any `add_device`, so that the controller takes reference 0.
void StartUp::add_controller() {
  GsdmlDeviceData& station = configurations_.emplace_back();
  // The extra byte is for the terminator. Zeroed, so that the name is empty if `gethostname`
  // fails.
  char host[HOST_NAME_MAX + 1]{};
  gethostname(host, sizeof host);
  copy_text(station.device_name, text_of(host));

  const std::string_view interface = text_of(controller_.EthernetDevice);
  copy_text(station.device_text, interface);
  take_address(interface_address(interface, SIOCGIFADDR), station.ip_address, local_.ipaddress);
  take_address(interface_address(interface, SIOCGIFNETMASK), station.subnet_mask, local_.subnetmask);

  station.vendor_id = kControllerVendor;
  copy_text(station.version, "1.0");
  local_.device_data.emplace_back();
}

void StartUp::add_device(io_sRack& rack) {
  // A file that is missing or damaged costs one device its modules, not the bus its start.
  GsdmlDeviceData& configuration = configurations_.emplace_back();
  if (const std::optional<std::string> file = device_file_name(rack.Objid)) configuration.read(file->c_str(), 0);

  PnDeviceData& device = local_.device_data.emplace_back();
  // With the controller at 0, the first rack gets reference 1.
  device.device_ref = local_.device_data.size() - 1;
  device.rack = &rack;
  // A rack of another class gets no object here, and `download` then leaves its local data alone.
  if (io::root_class(rack) == orv_eClass_PnDevice) device.object = &io::body_of<orv_sClass_PnDevice>(rack);
  describe(device, configuration);

  // The object outlives the process, and may still show what an earlier one saw.
  set_state(device, 0);
}

void StartUp::download(std::size_t reference) {
  PnDeviceData& device = local_.device_data[reference];
  GsdmlDeviceData& configuration = configurations_[reference];

  // The bound is tested first, so a reference from `kReferenceCount` on is not sent to the stack
  // and takes the failure path below.
  const bool is_confirmed =
      reference < kReferenceCount && call_service(local_, pack_download_req, &configuration, reference) == PNAK_OK;
  if (!is_confirmed || !lay_out(device)) {
    errh_Error("Download of Profinet Device configuration failed for: %s", configuration.device_name);
    lay_out_unconnected(device);
  }

  // By now one of the two layouts has run, which must come before the rack is given views of the
  // buffers.
  if (device.object != nullptr) give_rack_its_data(device);
}

// Success means only that the stack took the request; `await_online` finds out whether it got
// there.
bool StartUp::go_online() {
  const T_PNAK_EVENT_SET_MODE mode{.Mode = kOnline};
  return check(pnak_set_mode(kChannel, &mode), "Profistack unable to go online, errcode: %d");
}

void StartUp::await_online() {
  T_PNAK_WAIT_OBJECT events = kStateChangedEvent;
  if (pnak_wait_for_multiple_objects(kChannel, &events, kNoTimeLimit) != PNAK_OK) return;

  // Zeroed, so that a query that fails without filling it in does not pass for online.
  T_PNAK_EVENT_STATE state{};
  const T_PNAK_RESULT result = pnak_get_state(kChannel, &state);
  // The mode that was read decides; `result` only goes into the log.
  if (state.Mode != kOnline) fail(result, "Profistack unable to set state online, errcode: %d");
}

// The set covers the controller's own reference 0 as well as the devices.
void StartUp::activate_devices() {
  T_PNAK_EVENT_SET_DEVICE_STATE set{};
  for (std::size_t reference = 0; reference < local_.reference_count(); ++reference)
    set.ActivateDeviceReference.insert(reference);
  check(pnak_set_device_state(kChannel, &set), "Profistack unable to activate devices, errcode: %d");
}

bool StartUp::check(T_PNAK_RESULT result, const char* complaint) {
  if (result != PNAK_OK) fail(result, complaint);
  return result == PNAK_OK;
}

// `complaint` is a format string and must hold exactly one `%d`, which takes `result`.
void StartUp::fail(T_PNAK_RESULT result, const char* complaint) {
  controller_.Status = PB__INITFAIL;
  errh_Error(complaint, result);
}

}  // namespace

void start_up(io_sAgentLocal& local, io_sAgent& agent) {
  // Without the memory to start, the bus has failed as when the stack refuses; the thread still serves until Close.
  unless_out_of_memory([&] { StartUp(local, agent).run(); },
                       [&] { io::body_of<orv_sClass_PnControllerSoftingPNAK>(agent).Status = PB__INITFAIL; });
}

}  // namespace orv::profinet
