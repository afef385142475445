// The stack library that every executable links. It drives no network: its calls go to `active_stack`.
#include "drivers/profinet/stack.h"

namespace orv::profinet {
namespace {

// The target from program start. It is declared before `active_stack`, which is built from it.
constinit Stack no_stack;

}  // namespace

// `constinit` rules out run-time initialization, so a call made while another file's globals are
// being constructed already finds a stack here.
constinit Replaceable<Stack> active_stack(no_stack);

}  // namespace orv::profinet

using orv::profinet::active_stack;

// None of the forwarding functions passes its channel on, so all channel numbers reach the same
// stack.
void pnak_init() { active_stack->init(); }
void pnak_term() { active_stack->term(); }
T_PNAK_RESULT pnak_start_stack(PN_U16, PN_U16 role) { return active_stack->start(role); }
T_PNAK_RESULT pnak_stop_stack(PN_U16) { return active_stack->stop(); }
// The record is dereferenced here without a test, so the pointer must not be null. The same holds
// for the records of the other forwarding calls.
T_PNAK_RESULT pnak_set_mode(PN_U16, const T_PNAK_EVENT_SET_MODE* mode) { return active_stack->set_mode(*mode); }
T_PNAK_RESULT pnak_get_state(PN_U16, T_PNAK_EVENT_STATE* state) { return active_stack->get_state(*state); }

T_PNAK_RESULT pnak_set_device_state(PN_U16, const T_PNAK_EVENT_SET_DEVICE_STATE* set) {
  return active_stack->set_device_state(*set);
}

T_PNAK_RESULT pnak_send_service_req_res(PN_U16, const T_PNAK_SERVICE_REQ_RES* request) {
  return active_stack->send(*request);
}

// `*mask` is both the set to wait for and the place for the events that occurred. A caller must
// therefore fill it again before each wait.
T_PNAK_RESULT pnak_wait_for_multiple_objects(PN_U16, T_PNAK_WAIT_OBJECT* mask, PN_U32 time_limit) {
  return active_stack->wait(*mask, time_limit);
}

// Callers compare the result with `PNAK_NOTIFICATION_RECEIVED`; `PNAK_OK` here does not mean that
// the record was filled.
T_PNAK_RESULT pnak_get_service_con(PN_U16, T_PNAK_SERVICE_CON* confirmations) {
  return active_stack->get_confirmations(*confirmations);
}

T_PNAK_RESULT pnak_get_device_state_ind(PN_U16, T_PNAK_EVENT_DEVICE_STATE* indication) {
  return active_stack->get_device_states(*indication);
}

T_PNAK_RESULT pnak_get_alarm_ind(PN_U16, T_PNAK_EVENT_ALARM* indication) {
  return active_stack->get_alarms(*indication);
}

// `*length` is only read, as the size of the buffer at `io_data`, and keeps its value. The last
// two pointers are not touched, so their targets hold whatever the caller put there.
T_PNAK_RESULT pnak_get_iocr_data(PN_U16, PN_U16 identifier, PN_U8* io_data, PN_U16* length, PN_U8*, PN_U8*) {
  return active_stack->get_iocr_data(identifier, {io_data, *length});
}

T_PNAK_RESULT pnak_set_iocr_data(PN_U16, PN_U16 identifier, const PN_U8* io_data, PN_U16 length, PN_U8 status) {
  return active_stack->set_iocr_data(identifier, {io_data, length}, status);
}

// From here on the calls reach no stack: they report success and leave their arguments alone. They
// give the remaining declarations of pnak.h a definition to link against.
T_PNAK_RESULT pnak_set_multiple_objects(PN_U16, T_PNAK_WAIT_OBJECT) { return PNAK_OK; }
T_PNAK_RESULT pnak_mask_multiple_objects(PN_U16, T_PNAK_WAIT_OBJECT) { return PNAK_OK; }
T_PNAK_RESULT pnak_get_exception(PN_U16, T_PNAK_EXCEPTION*) { return PNAK_OK; }
T_PNAK_RESULT pnak_get_version(PN_U16, T_PNAK_VERSIONS*) { return PNAK_OK; }
T_PNAK_RESULT pnak_snmp_get_data(PN_U16, T_PNAK_OID*, void*, PN_U32*, PN_U32*, PN_U8, PN_BOOL) { return PNAK_OK; }
T_PNAK_RESULT pnak_snmp_check_data(PN_U16, T_PNAK_OID*, void*, PN_U32, PN_U32, PN_U8) { return PNAK_OK; }
T_PNAK_RESULT pnak_snmp_set_data(PN_U16, T_PNAK_OID*, void*, PN_U32, PN_U32) { return PNAK_OK; }
// As `PNAK_OK` is 0 and `PNAK_NOTIFICATION_RECEIVED` is 4, a caller that tests for the latter sees
// no indication.
T_PNAK_RESULT pnak_get_service_ind(PN_U16, T_PNAK_SERVICE_IND*) { return PNAK_OK; }
T_PNAK_RESULT pnak_get_alarm_ack_ind(PN_U16, T_PNAK_EVENT_ALARM_ACK*) { return PNAK_OK; }
T_PNAK_RESULT pnak_get_consumer_data_changed_ind(PN_U16, T_PNAK_DATA_CONSUMER_DATA_CHANGED*) { return PNAK_OK; }
T_PNAK_RESULT pnak_get_provider_data_updated(PN_U16, T_PNAK_DATA_PROVIDER_DATA_UPDATED*) { return PNAK_OK; }
T_PNAK_RESULT pnak_register_provider_callback(PN_U16, T_PROVIDER_CALLBACK) { return PNAK_OK; }
T_PNAK_RESULT pnak_unregister_provider_callback(PN_U16) { return PNAK_OK; }
T_PNAK_RESULT pnak_register_consumer_callback(PN_U16, T_CONSUMER_CALLBACK) { return PNAK_OK; }
T_PNAK_RESULT pnak_unregister_consumer_callback(PN_U16) { return PNAK_OK; }
