// The texts of status codes, and the codes of the operating system's error numbers. Any thread may call anything here.
#pragma once

#include "base/codes.h"
#include "base/types.h"

/// The parts of a message.
using msg_mPart = orv_tBitMask;
inline constexpr msg_mPart msg_mPart_text = 1U << 0;
inline constexpr msg_mPart msg_mPart_name = 1U << 1;
inline constexpr msg_mPart msg_mPart_severity = 1U << 2;
inline constexpr msg_mPart msg_mPart_facility = 1U << 3;
inline constexpr msg_mPart msg_mPart_all = 0xF;  ///< Also puts a percent sign in front.

/// Writes the parts `flags` of the message of `sts` into `buf`, cut to fit, and returns `buf`. A code that no table
/// lists reads "%NONAME-W-NOMSG, Message number 00000000".
char* msg_GetMessage(orv_tStatus sts, msg_mPart flags, char* buf, int bufSize);

/// The whole message: "%QCOM-E-NOQ, queue does not exist".
char* msg_GetMsg(orv_tStatus sts, char* buf, int bufSize);

/// The text alone: "queue does not exist".
char* msg_GetText(orv_tStatus sts, char* buf, int bufSize);

/// `ERRNO__SUCCESS` for 0, else an error code. That of a number which has no message prints as "NONAME".
orv_tStatus errno_Status(int err_no);

/// The code of the calling thread's `errno`.
orv_tStatus errno_GetStatus();

/// The code for the result of a system call that returns 0 on success and leaves its reason in `errno`.
orv_tStatus errno_Pstatus(int psts);

/// What to exit with: 0 for a successful status, else the status.
int errno_ExitStatus(orv_tStatus sts);

/// What to exit with for an error number: the number.
int errno_ExitErrno(int err_no);
