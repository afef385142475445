/*
 * Feeds small documents to the XML reader and checks three results: the callbacks it makes, its
 * status and the messages it prints. read puts the contents into a file, runs a parser with a
 * Recorder as receiver and returns the three as a Reading. The Recorder appends its callbacks to
 * one string in the order they come, so that a whole run takes one comparison. The later tests
 * call the interpreter's stacks and the octet string conversions directly, without a file.
 */
#include "base/xml.h"

#include <string>

#include <gtest/gtest.h>

#include "base/codes.h"
#include "standin/environment.h"
#include "tests/support/bytes.h"

namespace {

using test::Bytes;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// An even status tells the reader to stop and an odd one, such as the 1 from note, to go on.
constexpr int kStopped = 42;

class Recorder : public co_xml_interpreter {
 public:
  int tag(const char* name) override { return note("tag", name); }
  int metatag(const char* name) override { return note("meta", name); }
  int tag_end(const char* name) override { return note("end", name); }
  int metatag_end(const char* name) override { return note("meta_end", name); }
  int tag_value(const char* text) override { return note("text", text); }
  int tag_attribute(const char* name, const char* value) override { return note(std::string("@") + name, value); }

  std::string events;

 private:
  int note(const std::string& kind, const std::string& text) {
    events += kind + "(" + text + ") ";
    return text == "stop" ? kStopped : 1;
  }
};

struct Reading {
  int sts;
  std::string events;
  std::string printed;
};

Reading read(const std::string& contents) {
  const standin::PrivateDirectory directory;
  const std::string file = directory.path() / "file.xml";
  // The temporary stream is closed at the end of this statement, so the contents are in the file
  // before the parser opens it.
  std::ofstream(file) << contents;

  Recorder recorder;
  CaptureStdout();
  const int sts = co_xml_parser(&recorder).read(file.c_str());
  return {sts, recorder.events, GetCapturedStdout()};
}

std::string error_line(const std::string& message, int line, int column) {
  return "** XML-parser error, " + message + ", line " + std::to_string(line) + ", " + std::to_string(column) + "\n";
}

TEST(XmlReader, ReportsWhatAFileHolds) {
  // Text outside a tag and text of blanks alone are not reported, a less-than sign before a digit
  // stays text, and entities are passed on undecoded. A comment leaves no trace, so the text on
  // both sides arrives joined: 1 and 2 as 12. A file that ends within an element or a comment
  // still succeeds.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"x", ""},
      {"<a> 1<2 &amp;</a>", "tag(a) text( 1<2 &amp;) end(a) "},
      {"<a> \r\n\t</ a >", "tag(a) end(a) "},
      {"<a x=\"1\">12</a>", "tag(a) @x(1) end(a) "},
      {"<a/><b /><c x = \"\"\n y=\"2\"/>", "tag(a) end(a) tag(b) end(b) tag(c) @x() @y(2) end(c) "},
      {"<outer>\n <b>1</b><c>2</c>\n</outer>", "tag(outer) tag(b) text(1) end(b) tag(c) text(2) end(c) end(outer) "},
      {"<?xml version=\"1.0\" ?><?pi?>", "meta(xml) @version(1.0) meta_end(xml) meta(pi) "},
      {R"(<a x="\"q\" \n > /> <!-- "/>)", R"(tag(a) @x("q" \n > /> <!-- ) end(a) )"},
      {"<!-- <x> --><a>1<!-- - -> -->2</a>", "tag(a) text(12) end(a) "},
      {"<a>cut", "tag(a) "},
      {"<a/><!-- cut --", "tag(a) end(a) "},
  };
  for (const auto& [contents, events] : cases) {
    const Reading reading = read(contents);
    EXPECT_EQ(reading.sts, DCLI__SUCCESS) << contents;
    EXPECT_EQ(reading.events, events);
    EXPECT_EQ(reading.printed, "") << contents;
  }
}

TEST(XmlReader, RefusesAFileThatEndsInsideATag) {
  const std::pair<std::string, const char*> cases[] = {
      {"<", ""}, {"<a/", ""}, {"<a x=\"1>", "tag(a) "}, {"<a></a", "tag(a) "}, {"<?xml ?", "meta(xml) "},
  };
  for (const auto& [contents, events] : cases) {
    const Reading reading = read(contents);
    EXPECT_EQ(reading.sts, DCLI__SYNTAX) << contents;
    EXPECT_EQ(reading.events, events);
    EXPECT_EQ(reading.printed, error_line("Syntax error", 1, contents.size()));
  }
}

TEST(XmlReader, GoesOnAfreshAfterAnAttributeWithoutAValue) {
  const Reading reading = read("\n<a x><b y=\"1\"/>");
  EXPECT_EQ(reading.sts, DCLI__SUCCESS);
  EXPECT_EQ(reading.events, "tag(a) tag(b) @y(1) end(b) ");
  EXPECT_EQ(reading.printed, error_line("Syntax error", 2, 6));
}

TEST(XmlReader, CutsWhatIsTooLongAndSaysSo) {
  const std::string name(255, 'n');
  const std::string value(4095, 'v');
  const std::string too_small = "Buffer to small";
  const std::string cut_off = "Buffer size to small, value cut off";
  const struct {
    std::string contents;
    std::string events;
    // A name or text is cut after 255 characters, a value after 4095. In the first row the two
    // surplus characters stand in columns 257 and 258 and give a message each. Two surplus
    // characters of a value give one message in an ordinary tag, but again one each in a metatag.
    std::string printed;
  } cases[] = {
      {"<" + name + "xx>", "tag(" + name + ") ", error_line(too_small, 1, 257) + error_line(too_small, 1, 258)},
      {"<a>" + name + "x</a>", "tag(a) text(" + name + ") end(a) ", error_line(too_small, 1, 259)},
      {"<a " + name + "x=\"\">", "tag(a) @" + name + "() ", error_line("Buffer size to small", 1, 259)},
      {"<a x=\"" + value + "xx\"\ny=\"" + value + "xx\">", "tag(a) @x(" + value + ") @y(" + value + ") ",
       error_line(cut_off, 1, 4102) + error_line(cut_off, 2, 4100)},
      {"<?a x=\"" + value + "xx\"?>", "meta(a) @x(" + value + ") meta_end(a) ",
       error_line(too_small, 1, 4103) + error_line(too_small, 1, 4104)},
  };
  for (const auto& c : cases) {
    const Reading reading = read(c.contents);
    EXPECT_EQ(reading.sts, DCLI__SUCCESS);
    EXPECT_EQ(reading.events, c.events);
    EXPECT_EQ(reading.printed, c.printed);
  }
}

TEST(XmlReader, StopsAtTheFirstEvenStatus) {
  for (const char* contents : {"<stop/>", "<a x=\"stop\" y=\"1\"/>", "<a>stop</a>", "</stop><a>", "<?stop x=\"1\"?>"}) {
    const Reading reading = read(contents);
    EXPECT_EQ(reading.sts, kStopped) << contents;
    // What follows from the stop on must be that one event alone, so not even the end of the same
    // tag may be reported.
    EXPECT_EQ(reading.events.substr(reading.events.find("(stop)")), "(stop) ");
    EXPECT_EQ(reading.printed, "");
  }
}

TEST(XmlReader, ReportsWhatCannotBeRead) {
  co_xml_interpreter receiver;
  EXPECT_EQ(co_xml_parser(&receiver).read("/no/such/file"), DCLI__NOFILE);
  // A directory can be opened for reading on Linux, so this failure may not show before the first
  // read.
  EXPECT_EQ(co_xml_parser(&receiver).read("/"), DCLI__NOFILE);
}

TEST(XmlInterpreter, StacksRefuseOverflowAndMismatch) {
  co_xml_interpreter stacks;
  const co_xml_parser parser(&stacks);
  std::vector<int> objects(2048);

  CaptureStdout();
  EXPECT_EQ(stacks.object_stack_pull(0), 0);
  for (unsigned id = 0; id < 100; ++id) EXPECT_EQ(stacks.tag_stack_push(id), id < 99);
  for (unsigned id = 0; id < 2048; ++id) EXPECT_EQ(stacks.object_stack_push(&objects[id], id), id < 2047);
  EXPECT_EQ(stacks.tag_stack_pull(97), 0);
  EXPECT_EQ(GetCapturedStdout(),
            error_line("Object stack pull mismatch", 1, 0) + error_line("Tag stack overflow", 1, 0) +
                error_line("Object stack overflow", 1, 0) + error_line("Tag stack mismatch", 1, 0));

  EXPECT_EQ(stacks.tag_stack_pull(98), 1);
  EXPECT_EQ(stacks.get_tag_stack(), 97U);
  // The index counts down from the top: 96 below tag 97 lies tag 1.
  EXPECT_EQ(stacks.get_tag_stack(96), 1U);
  EXPECT_EQ(stacks.get_tag_stack(-1), 0U);

  EXPECT_EQ(stacks.object_stack_pull(2046), 1);
  EXPECT_EQ(stacks.get_object_stack(2045), &objects[2045]);
  EXPECT_EQ(stacks.get_object_stack(2044), nullptr);
  // With two arguments the first is the depth below the top and the second the id: 2045 below
  // object 2045 lies object 0, and 2046 is past the bottom.
  EXPECT_EQ(stacks.get_object_stack(2045, 0), &objects[0]);
  EXPECT_EQ(stacks.get_object_stack(2046, 0), nullptr);
}

TEST(OctetString, HoldsOnlyWholeItems) {
  const Bytes bytes{1, 171};
  const struct {
    int size;
    int room;
    int result;
    // An item is written together with the comma that follows it or not at all. Two items need 9
    // characters and the terminator; with a room of 5, 0x01 would fit but its comma does not.
    const char* text;
  } cases[] = {{2, 10, 1, "0x01,0xab"}, {2, 9, 0, "0x01,"}, {2, 5, 0, ""}, {0, 1, 1, ""}};
  for (const auto& c : cases) {
    std::vector<char> text(c.room, '?');
    EXPECT_EQ(co_xml_parser::data_to_ostring(bytes.data(), c.size, text.data(), c.room), c.result) << c.room;
    EXPECT_STREQ(text.data(), c.text);
  }
}

TEST(OctetString, IsReadUpToTheGivenSize) {
  const struct {
    const char* text;
    // Numbers are decimal unless they start with 0x, so 032 is 32, and they keep their low byte:
    // 263 - 256 = 7. An item that is no number counts as 0.
    Bytes bytes;
    int count;
    const char* printed = "";
  } cases[] = {
      {" 0x1f , 032,263", {31, 32, 7, 0}, 3},
      {"", {0}, 0},
      {"1,2,3", {1, 2}, 2, "** Size error"},
      {"1,%s,3", {1, 0, 3}, 3, "** XML-parser error, Syntax error in octet string, 1,%s,3\n"},
  };
  for (const auto& c : cases) {
    unsigned char* data = nullptr;
    int count = -1;
    CaptureStdout();
    EXPECT_EQ(co_xml_parser::ostring_to_data(&data, c.text, c.bytes.size(), &count), 1);
    EXPECT_EQ(GetCapturedStdout(), c.printed);
    // The allocated data has the full size given, with zeros after the items read; the caller
    // frees it.
    EXPECT_EQ(Bytes(data, data + c.bytes.size()), c.bytes);
    EXPECT_EQ(count, c.count);
    std::free(data);
  }
}

TEST(OctetString, ANegativeSizeGivesNoData) {
  unsigned char old = 0;
  unsigned char* data = &old;
  int count = -1;
  EXPECT_EQ(co_xml_parser::ostring_to_data(&data, "1", -1, &count), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace
