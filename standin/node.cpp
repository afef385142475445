#include "standin/node.h"

#include <cstdlib>

namespace standin {
namespace {

qcom_tBus bus_of_environment() {
  const char* text = std::getenv("ORV_BUS_ID");
  return text != nullptr ? std::strtoul(text, nullptr, 10) : 0;
}

}  // namespace

Node::Node(Description& description, bool export_queue)
    : bus_(bus_of_environment()),
      messages_({.nid = description.nid(), .bus = bus_, .export_queue = export_queue}),
      database_(description) {}

}  // namespace standin
