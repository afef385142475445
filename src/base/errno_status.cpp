/*
 * Turns Linux error numbers into status codes by direct lookup in a table whose row index is the
 * error number. Each row repeats its number, and errno_Status compares the two, so a gap or a
 * number outside the table gets a computed code instead of a wrong row. The remaining functions
 * apply that lookup to the current errno, or turn a status or an error number into an exit value.
 */
#include <cerrno>
#include <iterator>

#include "base/msg.h"
#include "base/status.h"

namespace {

/// Fills the rows of the numbers that Linux leaves out, so that they never match.
constexpr int kUnusedNumber = 65534;

/// Indexed by the error number.
constexpr struct {
  // Must equal the index of its row, or the lookup rejects the row. EAGAIN, for example, is 11 on
  // Linux and stands in row 11. Inserting or removing a row in the middle shifts all later ones,
  // and their numbers then count as unlisted; rows 41 and 58 are fillers that prevent this.
  int number;
  orv_tStatus sts;
} errno_status[] = {
    {0, ERRNO__SUCCESS},
    {EPERM, ERRNO__PERM},
    {ENOENT, ERRNO__NOENT},
    {ESRCH, ERRNO__SRCH},
    {EINTR, ERRNO__INTR},
    {EIO, ERRNO__IO},
    {ENXIO, ERRNO__NXIO},
    {E2BIG, ERRNO__2BIG},
    {ENOEXEC, ERRNO__NOEXEC},
    {EBADF, ERRNO__BADF},
    {ECHILD, ERRNO__CHILD},
    {EAGAIN, ERRNO__AGAIN},
    {ENOMEM, ERRNO__NOMEM},
    {EACCES, ERRNO__ACCES},
    {EFAULT, ERRNO__FAULT},
    {ENOTBLK, ERRNO__NOTBLK},
    {EBUSY, ERRNO__BUSY},
    {EEXIST, ERRNO__EXIST},
    {EXDEV, ERRNO__XDEV},
    {ENODEV, ERRNO__NODEV},
    {ENOTDIR, ERRNO__NOTDIR},
    {EISDIR, ERRNO__ISDIR},
    {EINVAL, ERRNO__INVAL},
    {ENFILE, ERRNO__NFILE},
    {EMFILE, ERRNO__MFILE},
    {ENOTTY, ERRNO__NOTTY},
    {ETXTBSY, ERRNO__TXTBSY},
    {EFBIG, ERRNO__FBIG},
    {ENOSPC, ERRNO__NOSPC},
    {ESPIPE, ERRNO__SPIPE},
    {EROFS, ERRNO__ROFS},
    {EMLINK, ERRNO__MLINK},
    {EPIPE, ERRNO__PIPE},
    {EDOM, ERRNO__DOM},
    {ERANGE, ERRNO__RANGE},
    {EDEADLK, ERRNO__DEADLK},
    {ENAMETOOLONG, ERRNO__NAMETOOLONG},
    {ENOLCK, ERRNO__NOLCK},
    {ENOSYS, ERRNO__NOSYS},
    {ENOTEMPTY, ERRNO__NOTEMPTY},
    {ELOOP, ERRNO__LOOP},
    {kUnusedNumber, ERRNO__BADCODE},
    {ENOMSG, ERRNO__NOMSG},
    {EIDRM, ERRNO__IDRM},
    {ECHRNG, ERRNO__CHRNG},
    {EL2NSYNC, ERRNO__L2NSYNC},
    {EL3HLT, ERRNO__L3HLT},
    {EL3RST, ERRNO__L3RST},
    {ELNRNG, ERRNO__LNRNG},
    {EUNATCH, ERRNO__UNATCH},
    {ENOCSI, ERRNO__NOCSI},
    {EL2HLT, ERRNO__L2HLT},
    {EBADE, ERRNO__BADE},
    {EBADR, ERRNO__BADR},
    {EXFULL, ERRNO__XFULL},
    {ENOANO, ERRNO__NOANO},
    {EBADRQC, ERRNO__BADRQC},
    {EBADSLT, ERRNO__BADSLT},
    {kUnusedNumber, ERRNO__BADCODE},
    {EBFONT, ERRNO__BFONT},
    {ENOSTR, ERRNO__NOSTR},
    {ENODATA, ERRNO__NODATA},
    {ETIME, ERRNO__TIME},
    {ENOSR, ERRNO__NOSR},
    {ENONET, ERRNO__NONET},
    {ENOPKG, ERRNO__NOPKG},
    {EREMOTE, ERRNO__REMOTE},
    {ENOLINK, ERRNO__NOLINK},
    {EADV, ERRNO__ADV},
    {ESRMNT, ERRNO__SRMNT},
    {ECOMM, ERRNO__COMM},
    {EPROTO, ERRNO__PROTO},
    {EMULTIHOP, ERRNO__MULTIHOP},
    {EDOTDOT, ERRNO__DOTDOT},
    {EBADMSG, ERRNO__BADMSG},
    {EOVERFLOW, ERRNO__OVERFLOW},
    {ENOTUNIQ, ERRNO__NOTUNIQ},
    {EBADFD, ERRNO__BADFD},
    {EREMCHG, ERRNO__REMCHG},
    {ELIBACC, ERRNO__LIBACC},
    {ELIBBAD, ERRNO__LIBBAD},
    {ELIBSCN, ERRNO__LIBSCN},
    {ELIBMAX, ERRNO__LIBMAX},
    {ELIBEXEC, ERRNO__LIBEXEC},
    {EILSEQ, ERRNO__ILSEQ},
    {ERESTART, ERRNO__RESTART},
    {ESTRPIPE, ERRNO__STRPIPE},
    {EUSERS, ERRNO__USERS},
    {ENOTSOCK, ERRNO__NOTSOCK},
    {EDESTADDRREQ, ERRNO__DESTADDRREQ},
    {EMSGSIZE, ERRNO__MSGSIZE},
    {EPROTOTYPE, ERRNO__PROTOTYPE},
    {ENOPROTOOPT, ERRNO__NOPROTOOPT},
    {EPROTONOSUPPORT, ERRNO__PROTONOSUPPORT},
    {ESOCKTNOSUPPORT, ERRNO__SOCKTNOSUPPORT},
    {EOPNOTSUPP, ERRNO__OPNOTSUPP},
    {EPFNOSUPPORT, ERRNO__PFNOSUPPORT},
    {EAFNOSUPPORT, ERRNO__AFNOSUPPORT},
    {EADDRINUSE, ERRNO__ADDRINUSE},
    {EADDRNOTAVAIL, ERRNO__ADDRNOTAVAIL},
    {ENETDOWN, ERRNO__NETDOWN},
    {ENETUNREACH, ERRNO__NETUNREACH},
    {ENETRESET, ERRNO__NETRESET},
    {ECONNABORTED, ERRNO__CONNABORTED},
    {ECONNRESET, ERRNO__CONNRESET},
    {ENOBUFS, ERRNO__NOBUFS},
    {EISCONN, ERRNO__ISCONN},
    {ENOTCONN, ERRNO__NOTCONN},
    {ESHUTDOWN, ERRNO__SHUTDOWN},
    {ETOOMANYREFS, ERRNO__TOOMANYREFS},
    {ETIMEDOUT, ERRNO__TIMEDOUT},
    {ECONNREFUSED, ERRNO__CONNREFUSED},
    {EHOSTDOWN, ERRNO__HOSTDOWN},
    {EHOSTUNREACH, ERRNO__HOSTUNREACH},
    {EALREADY, ERRNO__ALREADY},
    {EINPROGRESS, ERRNO__INPROGRESS},
    {ESTALE, ERRNO__STALE},
    {EUCLEAN, ERRNO__UCLEAN},
    {ENOTNAM, ERRNO__NOTNAM},
    {ENAVAIL, ERRNO__NAVAIL},
    {EISNAM, ERRNO__ISNAM},
    {EREMOTEIO, ERRNO__REMOTEIO},
    {EDQUOT, ERRNO__DQUOT},
    {ENOMEDIUM, ERRNO__NOMEDIUM},
    {EMEDIUMTYPE, ERRNO__MEDIUMTYPE},
};

/// An error of the ERRNO facility whose message number lies beyond the table.
constexpr orv_tUInt32 kUnlistedError = orv::status_code(orv::Facility::kErrno, 2048, orv::Severity::kError);

}  // namespace

// Gives a status for every int. ENOENT is 2, row 2 holds 2, and the result is ERRNO__NOENT.
orv_tStatus errno_Status(int err_no) {
  // The range tests must come before the table access. std::ssize is signed, so a negative number
  // is not converted to a large unsigned one in the comparison. The rows run from 0 to 124: 125
  // fails the range test, while 41 passes it but finds 65534 in its row.
  const bool listed = err_no >= 0 && err_no < std::ssize(errno_status) && errno_status[err_no].number == err_no;
  if (listed) return errno_status[err_no].sts;
  // The shift binds more tightly than the |, so an err_no of 200 contributes 200 << 12 = 819200
  // before it is combined. The arithmetic is unsigned, so bits shifted past the top simply drop
  // out.
  return static_cast<orv_tStatus>(static_cast<orv_tUInt32>(err_no) << 12 | kUnlistedError);
}

// Reads the calling thread's errno, so call it before any other library call that might change it.
orv_tStatus errno_GetStatus() { return errno_Status(errno); }

// For a nonzero argument the status comes from errno, not from the argument: -1 with errno at
// ENOENT gives ERRNO__NOENT. errno must therefore still hold the failure.
orv_tStatus errno_Pstatus(int psts) { return psts == 0 ? ERRNO__SUCCESS : errno_GetStatus(); }

// A good status may be nonzero, such as the 1 that errh_Init returns, but a process reports
// success with 0. A failure is passed on unchanged.
int errno_ExitStatus(orv_tStatus sts) { return orv::ok(sts) ? 0 : sts; }

// The numbers in the table end at 124 and so fit in the eight bits of an exit value without
// conversion.
int errno_ExitErrno(int err_no) { return err_no; }
