// The enumerations that the objects of several driver families have in common.
#pragma once

#include "base/types.h"

enum orv_eYesNoEnum : orv_tEnum {
  orv_eYesNoEnum_No = 0,
  orv_eYesNoEnum_Yes = 1,
};
using orv_tYesNoEnum = orv_eYesNoEnum;

enum orv_eUpDownEnum : orv_tEnum {
  orv_eUpDownEnum_Down = 0,
  orv_eUpDownEnum_Up = 1,
};
using orv_tUpDownEnum = orv_eUpDownEnum;

/// What a driver does when a device has failed too often.
enum orv_eStallActionEnum : orv_tEnum {
  orv_eStallActionEnum_No = 0,
  orv_eStallActionEnum_ResetInputs = 1,
  orv_eStallActionEnum_EmergencyBreak = 2,
};
using orv_tStallActionEnum = orv_eStallActionEnum;
using orv_ePbStallAction = orv_eStallActionEnum;  ///< Its name in PROFIBUS and PROFINET objects.
