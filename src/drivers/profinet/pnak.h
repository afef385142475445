// The entry points of the PROFINET controller stack, and the records that they exchange.
// The stack is no part of Orvanta: drivers/profinet/stack.h says what stands behind these calls.
#pragma once

#include <cstddef>
#include <cstdint>

using PN_U8 = std::uint8_t;
using PN_U16 = std::uint16_t;
using PN_U32 = std::uint32_t;
using PN_BOOL = std::uint8_t;

using T_PNAK_RESULT = int;
inline constexpr T_PNAK_RESULT PNAK_OK = 0;
inline constexpr T_PNAK_RESULT PNAK_EXCEPTION_THROWN = 2;
inline constexpr T_PNAK_RESULT PNAK_NOTIFICATION_RECEIVED = 4;
inline constexpr T_PNAK_RESULT PNAK_ERR_FATAL_ERROR = 5;

/// A set of events.
using T_PNAK_WAIT_OBJECT = PN_U32;

namespace orv::profinet {

/// The stack has several channels; every controller uses this one.
inline constexpr PN_U16 kChannel = 0;

inline constexpr T_PNAK_WAIT_OBJECT kExceptionEvent = 0x1;
inline constexpr T_PNAK_WAIT_OBJECT kStateChangedEvent = 0x2;
inline constexpr T_PNAK_WAIT_OBJECT kAlarmEvent = 0x4;
inline constexpr T_PNAK_WAIT_OBJECT kDeviceStateEvent = 0x10;
inline constexpr T_PNAK_WAIT_OBJECT kConfirmationEvent = 0x200;
inline constexpr T_PNAK_WAIT_OBJECT kAnyEvent = 0xFFE07F3F;
inline constexpr PN_U32 kNoTimeLimit = 0xFFFFFFFF;

/// Reference 0 is the controller's own station, and k its k-th device.
inline constexpr PN_U16 kControllerReference = 0;
inline constexpr std::size_t kReferenceCount = 256;

/// The one device state in which data are exchanged.
inline constexpr PN_U16 kDeviceRunning = 4;

/// A set of device references below `kReferenceCount`.
struct ReferenceSet {
  PN_U8 bits[kReferenceCount / 8];

  void insert(std::size_t reference) { bits[reference / 8] |= 1U << (reference % 8); }
  bool contains(std::size_t reference) const { return (bits[reference / 8] & (1U << (reference % 8))) != 0; }
};

struct ServiceEntry {
  PN_U16 ServiceOffset;  ///< Where a service's description starts in `ServiceChannel`.
};

/// A buffer of services. Each is a description in host byte order, followed by a big-endian data block.
struct ServiceBuffer {
  PN_U16 NumberEntries;
  profinet::ServiceEntry ServiceEntry[52];
  PN_U8 ServiceChannel[8086];
};
static_assert(sizeof(ServiceBuffer) == 8192 && offsetof(ServiceBuffer, ServiceChannel) == 106);

}  // namespace orv::profinet

using T_PNAK_SERVICE_REQ_RES = orv::profinet::ServiceBuffer;
using T_PNAK_SERVICE_CON = orv::profinet::ServiceBuffer;
using T_PNAK_SERVICE_IND = orv::profinet::ServiceBuffer;

struct T_PNAK_SERVICE_DESCRIPTION {
  PN_U16 DeviceRef;
  PN_U8 Instance;
  PN_U8 Service;
  PN_U8 Primitive;
  PN_U8 Result;  ///< In a confirmation: 0 positive, 1 negative with an error block, else negative without.
  PN_U16 ClientId;
  PN_U16 InvokeId;
  PN_U16 DataLength;
};
static_assert(sizeof(T_PNAK_SERVICE_DESCRIPTION) == 12);

struct T_PNAK_EVENT_SET_MODE {
  PN_U16 Mode;
};

struct T_PNAK_EVENT_STATE {
  PN_U16 Mode;
  PN_U16 State;
};

struct T_PNAK_EVENT_SET_DEVICE_STATE {
  orv::profinet::ReferenceSet ActivateDeviceReference;
  orv::profinet::ReferenceSet DeactivateDeviceReference;
};

struct T_PNAK_EVENT_DEVICE_STATE {
  PN_U8 State[orv::profinet::kReferenceCount];
};

struct T_PNAK_EVENT_ALARM {
  orv::profinet::ReferenceSet DeviceReference;
};

// Any thread may call these. Each gives `PNAK_OK` on success, unless it says otherwise.

void pnak_init();
void pnak_term();
T_PNAK_RESULT pnak_start_stack(PN_U16 channel, PN_U16 role);

/// Whatever its result, it ends every wait: those under way, and those that begin before the next start.
T_PNAK_RESULT pnak_stop_stack(PN_U16 channel);

T_PNAK_RESULT pnak_set_mode(PN_U16 channel, const T_PNAK_EVENT_SET_MODE* mode);
T_PNAK_RESULT pnak_get_state(PN_U16 channel, T_PNAK_EVENT_STATE* state);
T_PNAK_RESULT pnak_set_device_state(PN_U16 channel, const T_PNAK_EVENT_SET_DEVICE_STATE* set);

/// Copies the request. One that is accepted is confirmed later.
T_PNAK_RESULT pnak_send_service_req_res(PN_U16 channel, const T_PNAK_SERVICE_REQ_RES* request);

/// Waits for any event of `*mask`, and replaces that by the events that have occurred. The wait itself consumes an
/// exception and a state change. A confirmation and a device state stay pending until they are fetched, and an alarm
/// until it is acknowledged.
T_PNAK_RESULT pnak_wait_for_multiple_objects(PN_U16 channel, T_PNAK_WAIT_OBJECT* mask, PN_U32 time_limit);

// These three give `PNAK_NOTIFICATION_RECEIVED` when they have filled their record.
T_PNAK_RESULT pnak_get_service_con(PN_U16 channel, T_PNAK_SERVICE_CON* confirmations);
T_PNAK_RESULT pnak_get_device_state_ind(PN_U16 channel, T_PNAK_EVENT_DEVICE_STATE* indication);
T_PNAK_RESULT pnak_get_alarm_ind(PN_U16 channel, T_PNAK_EVENT_ALARM* indication);

/// Copies the cyclic data of an input IOCR into the `*length` bytes of `io_data`.
T_PNAK_RESULT pnak_get_iocr_data(PN_U16 channel, PN_U16 identifier, PN_U8* io_data, PN_U16* length, PN_U8* iocs,
                                 PN_U8* status);
T_PNAK_RESULT pnak_set_iocr_data(PN_U16 channel, PN_U16 identifier, const PN_U8* io_data, PN_U16 length, PN_U8 status);

// The controller calls nothing below, so its records stay opaque.

struct T_PNAK_EXCEPTION;
struct T_PNAK_VERSIONS;
struct T_PNAK_OID;
struct T_PNAK_EVENT_ALARM_ACK;
struct T_PNAK_DATA_CONSUMER_DATA_CHANGED;
struct T_PNAK_DATA_PROVIDER_DATA_UPDATED;
using T_PROVIDER_CALLBACK = void (*)();
using T_CONSUMER_CALLBACK = void (*)();

T_PNAK_RESULT pnak_set_multiple_objects(PN_U16 channel, T_PNAK_WAIT_OBJECT mask);
T_PNAK_RESULT pnak_mask_multiple_objects(PN_U16 channel, T_PNAK_WAIT_OBJECT mask);
T_PNAK_RESULT pnak_get_exception(PN_U16 channel, T_PNAK_EXCEPTION*);
T_PNAK_RESULT pnak_get_version(PN_U16 channel, T_PNAK_VERSIONS*);
T_PNAK_RESULT pnak_snmp_get_data(PN_U16 channel, T_PNAK_OID*, void*, PN_U32*, PN_U32*, unsigned char, PN_BOOL);
T_PNAK_RESULT pnak_snmp_check_data(PN_U16 channel, T_PNAK_OID*, void*, PN_U32, PN_U32, unsigned char);
T_PNAK_RESULT pnak_snmp_set_data(PN_U16 channel, T_PNAK_OID*, void*, PN_U32, PN_U32);
T_PNAK_RESULT pnak_get_service_ind(PN_U16 channel, T_PNAK_SERVICE_IND*);
T_PNAK_RESULT pnak_get_alarm_ack_ind(PN_U16 channel, T_PNAK_EVENT_ALARM_ACK*);
T_PNAK_RESULT pnak_get_consumer_data_changed_ind(PN_U16 channel, T_PNAK_DATA_CONSUMER_DATA_CHANGED*);
T_PNAK_RESULT pnak_get_provider_data_updated(PN_U16 channel, T_PNAK_DATA_PROVIDER_DATA_UPDATED*);
T_PNAK_RESULT pnak_register_provider_callback(PN_U16 channel, T_PROVIDER_CALLBACK);
T_PNAK_RESULT pnak_unregister_provider_callback(PN_U16 channel);
T_PNAK_RESULT pnak_register_consumer_callback(PN_U16 channel, T_CONSUMER_CALLBACK);
T_PNAK_RESULT pnak_unregister_consumer_callback(PN_U16 channel);
