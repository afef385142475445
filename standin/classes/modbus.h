// The definitions of the Modbus classes, and what a start must know of their objects.
#pragma once

#include "drivers/modbus/classes.h"
#include "standin/class_definition.h"

namespace standin {

/// So that an object works as described, a request starts as `Continous`, a TCP slave with a `ResponseTime` of 100 ms,
/// and a serial line as 9600 baud 8N1 with times that suit that. Everything else starts as zero.
void define_modbus_classes(Classes& classes);

/// The most Modbus TCP servers that the threads of one PlcProcess object of the loaded node have, which start their I/O
/// one after another: a server's Init is the longest of a driver's. The caller holds no database lock.
int most_tcp_servers_of_one_process();

}  // namespace standin
