#include "standin/node.h"

#include <cstdlib>

namespace standin {
namespace {

/// The bus that the environment names, for a description that no other node holds: before anything of the node is made.
qcom_tBus bus_for(const Description& description) {
  if (description.is_loaded()) throw DescriptionError(description.name(), "another node holds it already");

  const char* text = std::getenv("ORV_BUS_ID");
  return text != nullptr ? std::strtoul(text, nullptr, 10) : 0;
}

}  // namespace

Node::Node(Description& description, bool export_queue)
    : messages_({.nid = description.nid(), .bus = bus_for(description), .export_queue = export_queue}),
      database_(description) {}

}  // namespace standin
