// Components: objects that hold signals, and whose IoConnect attribute names the I/O object with their channels.
#include "base/errh.h"
#include "classes/signals.h"
#include "io/lookup.h"
#include "io/out_of_memory.h"
#include "io/signals.h"

using namespace orv;

namespace {

/// The IoConnect attribute whose status was hooked last. A component's signals mostly follow one another.
orv_sAttrRef last_ioconnect;

orv_tStatus find_attribute(const std::string& owner, const char* attribute, orv_sAttrRef* aref) {
  return gdh_NameToAttrref(orv_cNOid, (owner + '.' + attribute).c_str(), aref);
}

/// Makes `name` that of the object or attribute around it; false if it is an object's already.
bool step_outwards(std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;

  name.resize(dot);
  return true;
}

struct Component {
  std::string name;
  orv_sAttrRef ioconnect;  ///< The attribute itself.
  orv_sAttrRef io_object;  ///< What it holds.
};

/// The nearest thing around a signal that has an IoConnect.
orv_tStatus find_component(const orv_sAttrRef& signal, Component* component) {
  orv_tStatus sts = io::full_name(signal, &component->name);
  if (failed(sts)) return sts;

  sts = IO__NOTCONNECTED;
  while (failed(sts) && step_outwards(component->name)) {
    sts = find_attribute(component->name, "IoConnect", &component->ioconnect);
  }
  if (failed(sts)) return sts;

  component->io_object = {};
  return gdh_GetObjectInfoAttrref(&component->ioconnect, &component->io_object, sizeof component->io_object);
}

/// The Status of an I/O object. For one that is an attribute: else that of what holds it, else of the holder's parent.
bool find_status(const orv_sAttrRef& io_object, orv_sAttrRef* status) {
  std::string name;
  if (failed(io::full_name(io_object, &name))) return false;
  if (ok(find_attribute(name, "Status", status))) return true;

  if (!step_outwards(name)) return false;
  if (ok(find_attribute(name, "Status", status))) return true;

  orv_tOid parent;
  return ok(gdh_GetParent(io_object.Objid, &parent)) && ok(io::full_name(cdh_ObjidToAref(parent), &name)) &&
         ok(find_attribute(name, "Status", status));
}

bool hook_status(const Component& component) {
  orv_sAttrRef pointer;
  orv_sAttrRef status;
  if (failed(find_attribute(component.name, "IoStatus", &pointer))) return false;
  if ((pointer.Flags & orv_mAttrRef_Indirect) == 0 || !find_status(component.io_object, &status)) return false;

  orv_tRtdbRef* pointer_address = nullptr;
  void* status_address = nullptr;
  if (failed(io::body_address(pointer, &pointer_address))) return false;
  if (failed(io::body_address(status, &status_address))) return false;

  gdh_StoreRtdbPointer(pointer_address, status_address);
  return true;
}

orv_tStatus replace_symbol(orv_sAttrRef* chan, const orv_sAttrRef* sig) {
  if (chan->Objid.vid != orv_cIoConnectVolume) return IO__SUCCESS;

  Component component;
  if (const orv_tStatus sts = find_component(*sig, &component); failed(sts)) return sts;

  const std::string ioconnect_name = component.name + ".IoConnect";
  if (cdh_ObjidIsNull(component.io_object.Objid)) {
    errh_Info("IO init: Object is not connected '%s'", ioconnect_name.c_str());
    return IO__NOTCONNECTED;
  }

  orv_tCid cid;
  if (const orv_tStatus sts = gdh_GetAttrRefTid(&component.io_object, &cid); failed(sts)) return sts;
  if (cid != chan->Objid.oix) {
    errh_Info("IO init:  class of connected object '%s'", ioconnect_name.c_str());
    return IO__CONNECTEDCLASS;
  }

  chan->Objid = component.io_object.Objid;
  chan->Offset += component.io_object.Offset;
  return IO__REPLACED;
}

}  // namespace

orv_tStatus io_replace_symbol(orv_sAttrRef* chan, const orv_sAttrRef* sig) {
  return io::unless_out_of_memory([&] { return replace_symbol(chan, sig); }, IO__ALLOC);
}

int io_connect_status(const orv_sAttrRef* sig_aref, const orv_sAttrRef*) {
  return io::unless_out_of_memory(
      [&] {
        Component component;
        if (sig_aref->Offset == 0 || failed(find_component(*sig_aref, &component))) return 0;
        if (cdh_ArefIsEqual(&component.ioconnect, &last_ioconnect)) return 1;
        if (!hook_status(component)) return 0;

        last_ioconnect = component.ioconnect;
        return 1;
      },
      [] { return 0; });
}
