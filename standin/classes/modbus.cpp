/*
 * Describes the Modbus classes for client and server, over TCP and over a serial line, and counts
 * how the TCP servers of a running database are spread over processes. The definitions are put
 * together from parts: `define_unit` and `define_rack` start a class, while `add_request` and
 * `add_serial_line` extend one that is already started. `most_tcp_servers_of_one_process` stands
 * apart from these: it reads live objects through `gdh` and so needs a database that can be
 * reached.
 */
#include "standin/classes/modbus.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "access/gdh.h"
#include "base/status.h"
#include "drivers/method_table.h"

namespace standin {
namespace {

/// Defines the class of an agent, rack or card, with the attributes that they all have.
template <class Body>
ClassDefinition& define_unit(Classes& classes, std::string name, orv_tCid cid, const orv_sMethodBinding* methods) {
  return classes.define<Body>(std::move(name), cid)
      .with({ORV_MEMBER(Description), ORV_MASK(Process), ORV_MEMBER(ThreadObject)})
      .driven_by(methods);
}

// The error limit and the counters get no starting value here, so they begin at zero, for the
// servers as well as for the slaves.
template <class Body>
ClassDefinition& define_rack(Classes& classes, std::string name, orv_tCid cid, const orv_sMethodBinding* methods) {
  return define_unit<Body>(classes, std::move(name), cid, methods)
      .with({ORV_MEMBER(DataSheet), ORV_STATUS(Status), ORV_MEMBER(ErrorCount), ORV_MEMBER(ErrorLimit),
             ORV_MEMBER(RX_packets), ORV_MEMBER(TX_packets), ORV_MEMBER(Inputs), ORV_MEMBER(Outputs)});
}

// Extends a definition and returns nothing, so it has to be the last step for a class. `Body`
// cannot be deduced from the argument and must be named by the caller; it decides which struct the
// attributes and starting values are taken from.
template <class Body>
void add_request(ClassDefinition& definition) {
  definition
      .with({ORV_MEMBER(FunctionCode), ORV_MEMBER(Address), ORV_MEMBER(UnitId), ORV_MEMBER(Status),
             ORV_MEMBER(Continous), ORV_BOOLEAN(SendOp), ORV_MEMBER(ScanInterval)})
      .initially(&Body::Continous, orv_eYesNoEnum_Yes)
      // Only an Init tells a served request so: one that no thread serves would vouch for inputs that never change.
      .initially(&Body::Status, orv_eModbusModule_StatusEnum_StatusUnknown);
}

// A new line starts at 9600 with 8 data bits and 1 stop bit. `Parity` gets no starting value and
// stays zero. Unlike `add_request`, this returns the definition, so the caller can go on with the
// chain.
template <class Body>
ClassDefinition& add_serial_line(ClassDefinition& definition) {
  return definition
      .with({ORV_MEMBER(Device), ORV_MEMBER(Speed), ORV_MEMBER(Parity), ORV_MEMBER(StopBits).as(orv_eType_Enum),
             ORV_MEMBER(DataBits).as(orv_eType_Enum), ORV_MEMBER(CharTimeout), ORV_MEMBER(FrameTimeout),
             ORV_BOOLEAN(Debug)})
      .initially(&Body::Speed, 9600)
      .initially(&Body::StopBits, 1)
      .initially(&Body::DataBits, 8)
      .initially(&Body::CharTimeout, 0.005F)
      .initially(&Body::FrameTimeout, 0.005F);
}

// The master is a plain unit and the slave a rack, which alone carries the address, port and
// connection settings.
void define_tcp_client(Classes& classes) {
  define_unit<orv_sClass_Modbus_Master>(classes, "Modbus_Master", orv_eClass_Modbus_Master,
                                        orv_gModbus_Master_IoMethods);
  {
    using Body = orv_sClass_Modbus_TCP_Slave;
    define_rack<Body>(classes, "Modbus_TCP_Slave", orv_eClass_Modbus_TCP_Slave, orv_gModbus_TCP_Slave_IoMethods)
        .with({ORV_MEMBER(Address), ORV_MEMBER(Port), ORV_MEMBER(DisableSlave), ORV_MEMBER(StallAction),
               ORV_BOOLEAN(ByteOrderingLE), ORV_MEMBER(ReconnectCount), ORV_MEMBER(ReconnectLimit),
               ORV_MEMBER(ResponseTime), ORV_MEMBER(MaxTimeout), ORV_MEMBER(SingleOp)})
        .initially(&Body::ResponseTime, 100);
  }
  {
    using Body = orv_sClass_Modbus_Module;
    add_request<Body>(
        define_unit<Body>(classes, "Modbus_Module", orv_eClass_Modbus_Module, orv_gModbus_Module_IoMethods));
  }
  {
    using Body = orv_sClass_Modbus_ModuleMsg;
    // Has the same request attributes as a module, but comes straight from `classes.define`:
    // without `Process`, `ThreadObject` or methods, it is not a unit that is served by itself.
    add_request<Body>(classes.define<Body>("Modbus_ModuleMsg", orv_eClass_Modbus_ModuleMsg));
  }
  {
    using Body = orv_sClass_Modbus_ModuleReadWrite;
    // Has no request attributes of its own, only the members `Read` and `Write`, so `add_request`
    // is not applied to it.
    define_unit<Body>(classes, "Modbus_ModuleReadWrite", orv_eClass_Modbus_ModuleReadWrite,
                      orv_gModbus_ModuleReadWrite_IoMethods)
        .with({ORV_MEMBER(Read), ORV_MEMBER(Write)});
  }
}

// Here the serial settings belong to the master, as its slaves share one line. The slave therefore
// has no device or speed, and no address and port as its TCP counterpart does.
void define_rtu_client(Classes& classes) {
  {
    using Body = orv_sClass_Modbus_RTU_Master;
    add_serial_line<Body>(
        define_unit<Body>(classes, "Modbus_RTU_Master", orv_eClass_Modbus_RTU_Master, orv_gModbus_RTU_Master_IoMethods))
        .with({ORV_BOOLEAN(Disable), ORV_MEMBER(ReceiveTimeout)})
        .initially(&Body::ReceiveTimeout, 0.5F);
  }
  {
    using Body = orv_sClass_Modbus_RTU_Slave;
    define_rack<Body>(classes, "Modbus_RTU_Slave", orv_eClass_Modbus_RTU_Slave, orv_gModbus_RTU_Slave_IoMethods)
        .with({ORV_MEMBER(StallAction), ORV_MEMBER(DisableSlave)});
  }
  // The request is described with the struct of `Modbus_Module`, though the class is defined with
  // that of `Modbus_RTU_Module`. This holds only while both structs have these fields at the same
  // places, so a change to one must be made to the other.
  add_request<orv_sClass_Modbus_Module>(define_unit<orv_sClass_Modbus_RTU_Module>(
      classes, "Modbus_RTU_Module", orv_eClass_Modbus_RTU_Module, orv_gModbus_RTU_Module_IoMethods));
}

void define_tcp_server(Classes& classes) {
  {
    using Body = orv_sClass_Modbus_TCP_Server;
    define_rack<Body>(classes, "Modbus_TCP_Server", orv_eClass_Modbus_TCP_Server, orv_gModbus_TCP_Server_IoMethods)
        .with({ORV_MEMBER(Port), ORV_MEMBER(DisableServer), ORV_MEMBER(Connections)});
  }
  {
    using Body = orv_sClass_Modbus_TCP_ServerModule;
    define_unit<Body>(classes, "Modbus_TCP_ServerModule", orv_eClass_Modbus_TCP_ServerModule,
                      orv_gModbus_TCP_ServerModule_IoMethods)
        .with({ORV_MEMBER(ReadRegAddress), ORV_MEMBER(WriteRegAddress), ORV_MEMBER(ReadDigAddress),
               ORV_MEMBER(WriteDigAddress), ORV_MEMBER(UnitId), ORV_MEMBER(Status)});
  }
}

// The server is a rack and the owner of a serial line at once, so both sets of attributes are
// added to the same definition. Its modules have one read and one write address, where the TCP
// ones keep registers and digital values apart.
void define_rtu_server(Classes& classes) {
  {
    using Body = orv_sClass_Modbus_RTU_Server;
    add_serial_line<Body>(
        define_rack<Body>(classes, "Modbus_RTU_Server", orv_eClass_Modbus_RTU_Server, orv_gModbus_RTU_Server_IoMethods))
        .with({ORV_MEMBER(DisableServer)});
  }
  {
    using Body = orv_sClass_Modbus_RTU_ServerModule;
    define_unit<Body>(classes, "Modbus_RTU_ServerModule", orv_eClass_Modbus_RTU_ServerModule,
                      orv_gModbus_RTU_ServerModule_IoMethods)
        .with({ORV_MEMBER(ReadAddress), ORV_MEMBER(WriteAddress), ORV_MEMBER(UnitId), ORV_MEMBER(Status)});
  }
}

}  // namespace

void define_modbus_classes(Classes& classes) {
  define_tcp_client(classes);
  define_rtu_client(classes);
  define_tcp_server(classes);
  define_rtu_server(classes);
}

// Finds the process of each server as the parent of its thread object and keeps a count for each
// process. With servers in processes A, B and A, the counts become 1, 1 and 2, and the result is
// 2. Without any server it is 0.
int most_tcp_servers_of_one_process() {
  std::vector<std::pair<orv_tOid, int>> servers_of_processes;
  int most = 0;
  orv_tOid server;
  // The walk ends at the first status that is not a success, be it the end of the list or an
  // error. `server` is both the place reached and the target for the next one.
  for (orv_tStatus walk = gdh_GetClassList(orv_eClass_Modbus_TCP_Server, &server); orv::ok(walk);
       walk = gdh_GetNextObject(server, &server)) {
    void* body = nullptr;
    orv_tOid process;
    // A server whose body or process cannot be found is left out of the count; `continue` still
    // moves the walk on to the next one.
    if (orv::failed(gdh_ObjidToPointer(server, &body)) ||
        orv::failed(gdh_GetParent(static_cast<orv_sClass_Modbus_TCP_Server*>(body)->ThreadObject, &process)))
      continue;

    auto counted = std::ranges::find(servers_of_processes, process, &std::pair<orv_tOid, int>::first);
    // `insert` may move the whole vector, so its result replaces the old iterator. A new process
    // starts at 0 because the next line counts the current server.
    if (counted == servers_of_processes.end()) counted = servers_of_processes.insert(counted, {process, 0});
    most = std::max(most, ++counted->second);
  }
  return most;
}

}  // namespace standin
