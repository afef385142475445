#include "base/msg.h"

#include <algorithm>
#include <span>

#include "base/message_tables.h"
#include "base/text.h"

using namespace orv;

namespace {

/// Stands for the messages of a library that this program is built without.
constexpr msg_sHead kEmptyHead{};

// The null entry ends the walk in `facility`, so it must stay last. An empty head holds no
// facility and is passed over.
constexpr const msg_sHead* heads[] = {&rtMsgHead,  &kEmptyHead, &kEmptyHead, &coMsgHead,  &kEmptyHead,
                                      &kEmptyHead, &kEmptyHead, &kEmptyHead, &kEmptyHead, nullptr};

/// The table that `head` holds for the facility of `sts`, or null.
const msg_sFacility* IsRightHead(const msg_sHead& head, orv_tStatus sts) {
  const std::span facilities(head.Facility, head.NofFacility);
  const auto found = std::ranges::find(facilities, facility_number_of(sts), &msg_sFacility::FacNum);
  return found == facilities.end() ? nullptr : *found;
}

/// The table that lists `sts`, or null.
const msg_sFacility* facility(orv_tStatus sts) {
  const int number = message_number_of(sts);
  for (const msg_sHead* const* head = heads; *head != nullptr; ++head) {
    if (const msg_sFacility* table = IsRightHead(**head, sts)) {
      // The first head with the facility decides; later ones are not searched. Refusing 0 keeps
      // the index `number - 1` in `msg_GetMessage` from falling before the array.
      return number > 0 && number <= table->NofMsg ? table : nullptr;
    }
  }
  return nullptr;
}

void compose(std::span<char> out, msg_mPart flags, const char* facility_name, char severity, const msg_sMsg& message) {
  // Copies even when there is no percent sign, so that the appends start from an empty string and
  // not from the buffer's old contents.
  copy_text(out, (flags & msg_mPart_all) == msg_mPart_all ? "%" : "");

  if (flags & msg_mPart_facility) append_text(out, facility_name);
  if (flags & msg_mPart_severity) {
    if (flags & msg_mPart_facility) append_text(out, "-");
    append_text(out, {&severity, 1});
  }
  if (flags & msg_mPart_name) {
    if (flags & (msg_mPart_facility | msg_mPart_severity)) append_text(out, "-");
    append_text(out, message.MsgName);
  }
  if (flags & msg_mPart_text) {
    // Separators go only between parts: name and text give "NOQ, queue does not exist", text alone
    // has no comma.
    if (flags != msg_mPart_text) append_text(out, ", ");
    append_text(out, message.MsgTxt);
  }
}

}  // namespace

char* msg_GetMessage(orv_tStatus sts, msg_mPart flags, char* buf, int bufSize) {
  const std::span out = field_of(buf, bufSize);

  if (const msg_sFacility* table = facility(sts)) {
    compose(out, flags, table->FacName, severity_letter(sts), table->Msg[message_number_of(sts) - 1]);
  } else {
    orv_tString32 text;
    format_text(text, "Message number %08X", static_cast<unsigned>(sts));
    compose(out, flags, "NONAME", severity_letter(sts), {"NOMSG", text});
  }
  return buf;
}

char* msg_GetMsg(orv_tStatus sts, char* buf, int bufSize) { return msg_GetMessage(sts, msg_mPart_all, buf, bufSize); }

char* msg_GetText(orv_tStatus sts, char* buf, int bufSize) { return msg_GetMessage(sts, msg_mPart_text, buf, bufSize); }
