// XML files, and the octet strings in their values.

#include "base/xml.h"

#include <cstdlib>

#include "fuzz/input.h"

namespace {

class AcceptEverything : public co_xml_interpreter {
  int tag(const char*) override { return 1; }
  int metatag(const char*) override { return 1; }
  int tag_end(const char*) override { return 1; }
  int metatag_end(const char*) override { return 1; }
  int tag_value(const char*) override { return 1; }

  int tag_attribute(const char* name, const char* value) override {
    // Stays null if the conversion allocates nothing, which free accepts.
    unsigned char* octets = nullptr;
    // The length of the attribute's name serves as the size argument, so the input steers that
    // too: an attribute called "abc" passes 3.
    co_xml_parser::ostring_to_data(&octets, value, static_cast<int>(std::strlen(name)), nullptr);
    std::free(octets);
    return 1;
  }
};

}  // namespace

void fuzz::run(orv::ByteView input) {
  AcceptEverything receiver;
  co_xml_parser(&receiver).read(InputFile(input).path());
}
