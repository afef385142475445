// What stands behind the `pnak_` calls that the controller makes.
#pragma once

#include "base/bytes.h"
#include "base/replaceable.h"
#include "drivers/profinet/pnak.h"

namespace orv::profinet {

/// As it stands, this is the absence of a stack: it does not start, and accepts all else without doing anything. A real
/// or a fake one overrides its operations, by the rules in drivers/profinet/pnak.h.
class Stack {
 public:
  static constexpr T_PNAK_RESULT kAbsent = -9999;

  virtual ~Stack() = default;

  virtual void init() {}
  virtual void term() {}
  virtual T_PNAK_RESULT start(PN_U16 /*role*/) { return kAbsent; }
  virtual T_PNAK_RESULT stop() { return PNAK_OK; }

  virtual T_PNAK_RESULT set_mode(const T_PNAK_EVENT_SET_MODE&) { return PNAK_OK; }
  virtual T_PNAK_RESULT get_state(T_PNAK_EVENT_STATE&) { return PNAK_OK; }
  virtual T_PNAK_RESULT set_device_state(const T_PNAK_EVENT_SET_DEVICE_STATE&) { return PNAK_OK; }

  virtual T_PNAK_RESULT send(const T_PNAK_SERVICE_REQ_RES&) { return PNAK_OK; }
  virtual T_PNAK_RESULT wait(T_PNAK_WAIT_OBJECT& /*mask*/, PN_U32 /*time_limit*/) { return PNAK_OK; }
  virtual T_PNAK_RESULT get_confirmations(T_PNAK_SERVICE_CON&) { return PNAK_OK; }
  virtual T_PNAK_RESULT get_device_states(T_PNAK_EVENT_DEVICE_STATE&) { return PNAK_OK; }
  virtual T_PNAK_RESULT get_alarms(T_PNAK_EVENT_ALARM&) { return PNAK_OK; }

  virtual T_PNAK_RESULT get_iocr_data(PN_U16 /*identifier*/, ByteSpan /*io_data*/) { return PNAK_OK; }
  virtual T_PNAK_RESULT set_iocr_data(PN_U16 /*identifier*/, ByteView /*io_data*/, PN_U8 /*status*/) { return PNAK_OK; }
};

extern Replaceable<Stack> active_stack;

}  // namespace orv::profinet
