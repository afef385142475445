#include "base/message_tables.h"

#include <iterator>
#include <string_view>

#include "base/codes.h"

namespace orv {
namespace {

constexpr const char* without_prefix(std::string_view name) { return name.substr(name.find("__") + 2).data(); }

template <std::size_t Count>
constexpr msg_sFacility table(Facility number, const char* name, const char* prefix, const msg_sMsg (&rows)[Count]) {
  return {static_cast<orv_tInt32>(number), name, prefix, Count, rows};
}

#define ORV_MESSAGE(name, facility, number, severity, text) {without_prefix(#name), text},
constexpr msg_sMsg ORVmsg[] = {
#include "base/messages/orv.def"
};
constexpr msg_sMsg POOLmsg[] = {
#include "base/messages/pool.def"
};
constexpr msg_sMsg MVOLmsg[] = {
#include "base/messages/mvol.def"
};
constexpr msg_sMsg GDBmsg[] = {
#include "base/messages/gdb.def"
};
constexpr msg_sMsg SANmsg[] = {
#include "base/messages/san.def"
};
constexpr msg_sMsg QCOMmsg[] = {
#include "base/messages/qcom.def"
};
constexpr msg_sMsg QDBmsg[] = {
#include "base/messages/qdb.def"
};
constexpr msg_sMsg QUEmsg[] = {
#include "base/messages/que.def"
};
constexpr msg_sMsg THREADmsg[] = {
#include "base/messages/thread.def"
};
constexpr msg_sMsg PROCmsg[] = {
#include "base/messages/proc.def"
};
constexpr msg_sMsg SIMmsg[] = {
#include "base/messages/sim.def"
};
constexpr msg_sMsg REDUmsg[] = {
#include "base/messages/redu.def"
};
constexpr msg_sMsg GDHmsg[] = {
#include "base/messages/gdh.def"
};
constexpr msg_sMsg HASHmsg[] = {
#include "base/messages/hash.def"
};
constexpr msg_sMsg NETmsg[] = {
#include "base/messages/net.def"
};
constexpr msg_sMsg NDCmsg[] = {
#include "base/messages/ndc.def"
};
constexpr msg_sMsg PLCmsg[] = {
#include "base/messages/plc.def"
};
constexpr msg_sMsg IOmsg[] = {
#include "base/messages/io.def"
};
constexpr msg_sMsg PBmsg[] = {
#include "base/messages/pb.def"
};
constexpr msg_sMsg MBmsg[] = {
#include "base/messages/mb.def"
};
constexpr msg_sMsg IOMmsg[] = {
#include "base/messages/iom.def"
};
constexpr msg_sMsg CSUPmsg[] = {
#include "base/messages/csup.def"
};
constexpr msg_sMsg CDHmsg[] = {
#include "base/messages/cdh.def"
};
constexpr msg_sMsg TIMEmsg[] = {
#include "base/messages/time.def"
};
constexpr msg_sMsg ERRNOmsg[] = {
#include "base/messages/errno.def"
};
constexpr msg_sMsg DCLImsg[] = {
#include "base/messages/dcli.def"
};
constexpr msg_sMsg TREEmsg[] = {
#include "base/messages/tree.def"
};
#undef ORV_MESSAGE

namespace rt {

constexpr msg_sFacility ORVfacility = table(Facility::kOrv, "ORV", "ORV__", ORVmsg);
constexpr msg_sFacility POOLfacility = table(Facility::kPool, "POOL", "POOL__", POOLmsg);
constexpr msg_sFacility MVOLfacility = table(Facility::kMvol, "MVOL", "MVOL__", MVOLmsg);
constexpr msg_sFacility GDBfacility = table(Facility::kGdb, "GDB", "GDB__", GDBmsg);
constexpr msg_sFacility SANfacility = table(Facility::kSan, "SAN", "SAN__", SANmsg);
constexpr msg_sFacility QCOMfacility = table(Facility::kQcom, "QCOM", "QCOM__", QCOMmsg);
constexpr msg_sFacility QDBfacility = table(Facility::kQdb, "QDB", "QDB__", QDBmsg);
constexpr msg_sFacility QUEfacility = table(Facility::kQue, "QUE", "QUE__", QUEmsg);
constexpr msg_sFacility THREADfacility = table(Facility::kThread, "THREAD", "THREAD__", THREADmsg);
constexpr msg_sFacility PROCfacility = table(Facility::kProc, "PROC", "PROC__", PROCmsg);
constexpr msg_sFacility SIMfacility = table(Facility::kSim, "SIM", "SIM__", SIMmsg);
constexpr msg_sFacility REDUfacility = table(Facility::kRedu, "REDU", "REDU__", REDUmsg);
constexpr msg_sFacility GDHfacility = table(Facility::kGdh, "GDH", "GDH__", GDHmsg);
constexpr msg_sFacility HASHfacility = table(Facility::kHash, "HASH", "HASH__", HASHmsg);
constexpr msg_sFacility NETfacility = table(Facility::kNet, "NET", "NET__", NETmsg);
constexpr msg_sFacility NDCfacility = table(Facility::kNdc, "NDC", "NDC__", NDCmsg);
constexpr msg_sFacility PLCfacility = table(Facility::kPlc, "PLC", "PLC__", PLCmsg);
constexpr msg_sFacility IOfacility = table(Facility::kIo, "IO", "IO__", IOmsg);
constexpr msg_sFacility PBfacility = table(Facility::kPb, "PB", "PB__", PBmsg);
constexpr msg_sFacility MBfacility = table(Facility::kMb, "MB", "MB__", MBmsg);
constexpr msg_sFacility IOMfacility = table(Facility::kIom, "IOM", "IOM__", IOMmsg);
constexpr msg_sFacility CSUPfacility = table(Facility::kCsup, "CSUP", "CSUP__", CSUPmsg);

constexpr const msg_sFacility* Facilities[] = {
    &ORVfacility, &POOLfacility, &MVOLfacility,   &GDBfacility,  &SANfacility, &QCOMfacility,
    &QDBfacility, &QUEfacility,  &THREADfacility, &PROCfacility, &SIMfacility, &REDUfacility,
    &GDHfacility, &HASHfacility, &NETfacility,    &NDCfacility,  &PLCfacility, &IOfacility,
    &PBfacility,  &MBfacility,   &IOMfacility,    &CSUPfacility};

}  // namespace rt

namespace co {

constexpr msg_sFacility CDHfacility = table(Facility::kCdh, "CDH", "CDH__", CDHmsg);
constexpr msg_sFacility TIMEfacility = table(Facility::kTime, "TIME", "TIME__", TIMEmsg);
constexpr msg_sFacility ERRNOfacility = table(Facility::kErrno, "ERRNO", "ERRNO__", ERRNOmsg);
constexpr msg_sFacility DCLIfacility = table(Facility::kDcli, "DCLI", "DCLI__", DCLImsg);
constexpr msg_sFacility TREEfacility = table(Facility::kTree, "TREE", "TREE__", TREEmsg);

constexpr const msg_sFacility* Facilities[] = {&CDHfacility, &TIMEfacility, &ERRNOfacility, &DCLIfacility,
                                               &TREEfacility};

}  // namespace co
}  // namespace
}  // namespace orv

constinit const msg_sHead rtMsgHead{std::size(orv::rt::Facilities), orv::rt::Facilities};
constinit const msg_sHead coMsgHead{std::size(orv::co::Facilities), orv::co::Facilities};
