// Resolving attributes by name and by reference, and finding their values.
#include "tests/db/database_test.h"

namespace orv::db {
namespace {

// Twelve bytes: X at 0, three two-byte samples from 4 to 10, then two bytes of padding. The
// offsets the tests expect rest on this layout.
struct Point {
  orv_tInt32 X;
  orv_tInt16 Samples[3];
};

struct Base {
  orv_tInt32 Id;
  Point Origin;
};

// Super starts at 0, Corners at 16 and Links at 52. Rest is aligned to eight, so the struct ends
// at Rest + 8, the last four bytes being padding.
struct Shape {
  Base Super;
  Point Corners[3];
  orv_tRtdbRef Links[2];
  orv_tCastId Cast;
  alignas(8) orv_tDisableAttr Disabled;
  alignas(8) Point Extra;
  alignas(8) orv_tInt32 Rest[1];
};

constexpr orv_tCid kPoint = 0x50008;
constexpr orv_tCid kBase = 0x50010;
constexpr orv_tCid kShape = 0x50018;

class Attributes : public DatabaseTest {
 protected:
  // The braces give each struct its own alias Body, since one scope cannot give that name two
  // types. ORV_MEMBER takes its members from the Body in scope.
  Attributes() {
    {
      using Body = Point;
      plant.classes.define<Body>("Point", kPoint).with({ORV_MEMBER(X), ORV_MEMBER(Samples)});
    }
    {
      using Body = Base;
      plant.classes.define<Body>("Base", kBase).with({ORV_MEMBER(Id), ORV_MEMBER(Origin)});
    }
    using Body = Shape;
    plant.classes.define<Body>("Shape", kShape)
        .with({ORV_MEMBER(Super), ORV_MEMBER(Corners), ORV_MEMBER(Links).pointing_to<orv_tFloat32>(), ORV_MEMBER(Cast),
               ORV_MEMBER(Disabled), ORV_MEMBER(Extra).flagged(orv_mAdef_castattr | orv_mAdef_disableattr),
               ORV_MEMBER(Rest).flagged(orv_mAdef_dynamic)});
    // The 40 extra bytes lengthen Rest. The body ends at Rest + 8 + 40, so elements 0 to 11 fit
    // and element 12 would start exactly at the end.
    shape = plant.add<Shape>("S", {.size = sizeof(Shape) + 40});
    plant.add<Point>("P");
  }

  // A failure comes back as an empty optional, with the reason left in `sts`.
  std::optional<mvol_sAttribute> resolve_reference(const orv_sAttrRef& aref) {
    mvol_sAttribute attribute{};
    if (vol_ArefToAttribute(&sts, &attribute, &aref, gdb_mLo_allKinds, vol_mTrans_all) == nullptr) return std::nullopt;
    return attribute;
  }

  std::string name_of_reference(const orv_sAttrRef& aref, cdh_mName parts = kFullName & ~cdh_mName_volume) {
    // If the reference does not resolve, the naming step is skipped, so `sts` still holds the
    // status of the resolving.
    const auto attribute = resolve_reference(aref);
    orv_tAName name;
    return attribute && vol_AttributeToName(&sts, &*attribute, parts, name, sizeof name) != nullptr ? name : "none";
  }

  // The call to value() throws if the name does not resolve, so a mistyped name fails the test
  // here instead of yielding an empty reference.
  orv_sAttrRef reference_to(const std::string& name) {
    const mvol_sAttribute attribute = resolve(name).value();
    orv_sAttrRef aref{};
    return *mvol_AttributeToAref(&sts, &attribute, &aref);
  }

  standin::Object<Shape> shape;
};

TEST_F(Attributes, ANameAndItsReferenceLeadToEachOtherAndToTheSameBytes) {
  open();
  constexpr orv_mAttrRef kPart = orv_mAttrRef_ObjectAttr;
  // S, S.Super and S.Id share offset 0 and differ in size and flags, which is what lets the
  // reference find its way back to the right name. For a nested case, S.Corners[2].Samples[1] lies
  // at 16 + 2 * 12 + 4 + 2 = 46.
  const struct {
    std::string name;
    std::size_t offset, size;
    orv_mAttrRef flags;
  } cases[] = {
      {"S", 0, sizeof(Shape), orv_mAttrRef_Object},
      {"S.Super", 0, sizeof(Base), kPart},
      {"S.Id", 0, 4, 0},
      {"S.Origin", offsetof(Shape, Super.Origin), sizeof(Point), kPart},
      {"S.Origin.Samples", offsetof(Shape, Super.Origin.Samples), 6, orv_mAttrRef_Array},
      {"S.Origin.Samples[2]", offsetof(Shape, Super.Origin.Samples[2]), 2, 0},
      {"S.Corners", offsetof(Shape, Corners), 3 * sizeof(Point), kPart | orv_mAttrRef_Array},
      {"S.Corners[0]", offsetof(Shape, Corners[0]), sizeof(Point), kPart},
      {"S.Corners[2]", offsetof(Shape, Corners[2]), sizeof(Point), kPart},
      {"S.Corners[0].X", offsetof(Shape, Corners[0].X), 4, 0},
      {"S.Corners[2].Samples[1]", offsetof(Shape, Corners[2].Samples[1]), 2, 0},
      {"S.Links[1]", offsetof(Shape, Links[1]), 4, orv_mAttrRef_Indirect},
      {"S.Extra", offsetof(Shape, Extra), sizeof(Point), kPart | orv_mAttrRef_CastAttr | orv_mAttrRef_DisableAttr},
      {"S.Rest[9]", offsetof(Shape, Rest) + 36, 4, 0},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const orv_sAttrRef aref = reference_to(c.name);
    EXPECT_EQ(std::tuple(aref.Offset, aref.Size, aref.Flags), std::tuple(c.offset, c.size, c.flags));
    EXPECT_EQ(name_of_reference(aref), c.name);

    const mvol_sAttribute back = resolve_reference(aref).value();
    EXPECT_EQ(std::tuple(back.offs, back.size), std::tuple(c.offset, c.size));
    // The address of an indirect attribute is where its stored link points, not the member's own
    // place in the body, so the comparison below does not apply to it.
    if (c.flags & orv_mAttrRef_Indirect) continue;
    EXPECT_EQ(vol_AttributeToAddress(&sts, &back), reinterpret_cast<char*>(&*shape) + c.offset);
  }

  EXPECT_EQ(reference_to("S").Body, kShape | 1);
  // Id is declared in Base, so the reference carries Base's body although the object is a Shape.
  EXPECT_EQ(reference_to("S.Id").Body, kBase | 1);
  // Without the index part the last subscript is dropped, but the one inside the path stays, as
  // the name would be ambiguous without it.
  EXPECT_EQ(name_of_reference(reference_to("S.Corners[1].Samples[2]"), cdh_mName_attribute), "Corners[1].Samples");
  EXPECT_EQ(name_of_reference(reference_to("S.Id"), cdh_mName_attribute | cdh_mName_separator), ".Id");
}

TEST_F(Attributes, BadNamesAreRefused) {
  plant.classes.define("Empty", 0x50020, 8);
  plant.add<Point>("E", {.cid = 0x50020});
  plant.add<Point>("U");
  open();
  // The class is changed in the loaded object header, after the description has been built. From
  // then on even the bare object name is refused.
  object("U").g.cid = orv_eClass_RootVolume;

  // A member of Base is not found through a Point, and Id is a plain integer, so there is no class
  // in which to look up X. Corners takes subscripts 0 to 2, and a subscript out of range is
  // refused at the end of a name as well as inside it.
  const std::pair<const char*, orv_tStatus> cases[] = {
      {"S.Nothing", GDH__ATTRIBUTE},      {"E.Nothing", GDH__ATTRIBUTE},
      {"S.Origin.Id", GDH__ATTRIBUTE},    {"S.Id.X", GDH__NOSUCHCLASS},
      {"S.Corners[3]", GDH__SUBSCRIPT},   {"S.Id[1]", GDH__SUBSCRIPT},
      {"S.Corners[3].X", GDH__SUBSCRIPT}, {"U", GDH__ATTRIBUTE},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_FALSE(resolve(name)) << name;
    EXPECT_EQ(sts, expected) << name;
  }

  // No class was defined with this id, which gives another status than a class that lacks the
  // attribute.
  object("E").g.cid = 0x50028;
  EXPECT_FALSE(resolve("E"));
  EXPECT_EQ(sts, GDH__NOSUCHCLASS);
}

TEST_F(Attributes, LooseReferences) {
  open();
  const orv_tOid s = shape.oid();
  const orv_tOid p = oid("P");
  // These references are put together by hand, with body 0 and often size 0, so offset and flags
  // must suffice. At the offset of Extra, the flag decides between the embedded object and its
  // first member X. The refused ones lie past the end, start inside a corner, or ask for four
  // bytes at 48, where the two-byte Corners[2].Samples[2] begins.
  const struct {
    orv_sAttrRef aref;
    const char* name;
  } cases[] = {
      {{p, 0, 0, 0, 0}, "P"},
      {{p, 0, offsetof(Point, Samples[1]), 0, 0}, "P.Samples"},
      {{s, 0, offsetof(Shape, Extra), 0, orv_mAttrRef_ObjectAttr}, "S.Extra"},
      {{s, 0, offsetof(Shape, Extra), 0, 0}, "S.Extra.X"},
      {{p, 0, sizeof(Point), 4, 0}, "none"},
      {{s, 0, offsetof(Shape, Corners[1].Samples), sizeof(Point), orv_mAttrRef_ObjectAttr}, "none"},
      {{s, 0, offsetof(Shape, Links) - 4, 4, 0}, "none"},
      {{{0, kRoot}, 0, 0, 0, orv_mAttrRef_Object}, "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_of_reference(c.aref), c.name) << &c - cases;
    EXPECT_EQ(sts, c.name == std::string("none") ? GDH__ATTRIBUTE : GDH__SUCCESS) << &c - cases;
  }

  // For a whole object the reference may ask for less than the class's size. A larger request is
  // cut to that size, not to the longer body that S really has.
  EXPECT_EQ(resolve_reference({s, 0, 0, 12, orv_mAttrRef_Object})->size, 12U);
  EXPECT_EQ(resolve_reference({s, 0, 0, 9999, orv_mAttrRef_Object})->size, sizeof(Shape));
}

TEST_F(Attributes, AddressesStayInsideTheBodyAndThePool) {
  open();
  const auto address = [&](const mvol_sAttribute& attribute) { return vol_AttributeToAddress(&sts, &attribute); };

  // Resolving succeeds because Rest is dynamic; the address is refused, as element 12 starts where
  // the body ends.
  EXPECT_EQ(address(resolve("S.Rest[12]").value()), nullptr);
  EXPECT_EQ(sts, GDH__SIZE);
  // Offset plus size wraps to 0 in 32 bits, so comparing the plain sum with the body's size would
  // let this through.
  EXPECT_EQ(address(resolve_reference({shape.oid(), 0, 0xfffffffc, 4, 0}).value()), nullptr);
  EXPECT_EQ(sts, GDH__SIZE);

  // Resolved once, before the link is changed: the address is worked out from the value stored at
  // the time of each call.
  const mvol_sAttribute link = resolve("S.Links[1]").value();
  for (const pool_tRef stored : {pool_cNRef, ~pool_tRef{0}}) {
    shape->Links[1] = stored;
    EXPECT_EQ(address(link), nullptr);
    EXPECT_EQ(sts, GDH__RTDBNULL);
  }
  shape->Links[1] = object("P").u.n.body;
  EXPECT_EQ(address(link), vol_ObjectToAddress(&sts, &object("P")));
  EXPECT_EQ(vol_AttributeToReference(&sts, &link), shape->Links[1]);

  // The cached copy has a class, so its attribute resolves, but neither the attribute nor the
  // object yields a local address.
  cache("Far", 0);
  const gdb_sObject& copy = cache("Copy", 1, kPoint);
  EXPECT_EQ(address(resolve("Far:Copy.X").value()), nullptr);
  EXPECT_EQ(sts, GDH__BADOBJTYPE);
  EXPECT_EQ(vol_ObjectToAddress(&sts, &copy), nullptr);
  EXPECT_EQ(sts, GDH__REMOTE);
}

TEST_F(Attributes, AnArrayWithoutElementsResolvesToNothing) {
  open();
  // Taken while the arrays still have elements, since reference_to would throw afterwards.
  const orv_sAttrRef references[] = {reference_to("S.Corners[1].X"), reference_to("S.Rest[1]")};
  for (gdb_sAttribute& attribute : attributes_of(*class_by_id(nullptr, kShape)))
    attribute.elem = body_at<orv_sParam>(attribute.abr)->Info.Elements = 0;

  for (const char* name : {"S.Corners[1].X", "S.Rest[1]"}) {
    EXPECT_FALSE(resolve(name));
    EXPECT_EQ(sts, GDH__ATTRIBUTE);
  }
  for (const orv_sAttrRef& aref : references) {
    EXPECT_FALSE(resolve_reference(aref));
    EXPECT_EQ(sts, GDH__ATTRIBUTE);
  }
}

TEST_F(Attributes, AClassThatIsItsOwnSuperclassResolvesToNothing) {
  open();
  // The first attribute is Super, so the search for Id goes from Shape to Shape again. A reference
  // to offset 0 likewise falls into Super at every level. Both searches must give up instead of
  // descending for ever.
  class_by_id(nullptr, kShape)->attr[0].tid = kShape;

  EXPECT_FALSE(resolve("S.Id"));
  EXPECT_EQ(sts, GDH__ATTRIBUTE);
  EXPECT_FALSE(resolve_reference({shape.oid(), 0, 0, 4, 0}));
  EXPECT_EQ(sts, GDH__ATTRIBUTE);
}

TEST_F(Attributes, AnObjectIsLookedUpAgainAfterItsClassWasFetched) {
  open();
  gdb_sNode* owner = gdb_AddNode(&sts, kForeign, 0);
  owner->cclassSupport = true;
  gdb_sVolume* far = volume_of(cache("Far", 0));
  far->l.nr = reference_of(owner);

  // While the request is out, another process supplies the class and drops the copy from the cache.
  const auto resolve_while_replaced = [&](orv_tCid cid, bool fetched_anew) {
    gdb_sObject& copy = cache("Copy", 1, cid);
    // The rival is already waiting for the lock, so it gets its turn when resolving lets go of it
    // to ask for the class.
    test::ChildProcess rival = on_next_release([&] {
      gdb_AddClass(&sts, cid, 0)->bor = class_by_id(nullptr, kPoint)->bor;
      vol_UnlinkObject(&sts, far, &copy, vol_mLink_flush);
      if (fetched_anew) cache("Copy", 1, cid);
    });
    const auto attribute = resolve("Far:Copy.X");
    EXPECT_EQ(rival.wait(), 0) << rival.output();
    return attribute;
  };

  EXPECT_FALSE(resolve_while_replaced(0x60008, false));
  EXPECT_EQ(sts, GDH__NOTMOUNTED);

  // A second class id is needed, because the first class is present by now and nothing would be
  // fetched.
  const auto attribute = resolve_while_replaced(0x60010, true);
  EXPECT_EQ(sts, GDH__SUCCESS);
  EXPECT_EQ(attribute.value().op, &object("Far:Copy"));
}

TEST_F(Attributes, ADeepAttributeResolvesButHasNoName) {
  orv_tCid inner = kPoint;
  // Ten classes, from 0x50100 to 0x50148, each holding the previous one at offset 0. Every level
  // adds a dot and 31 letters, so the attribute part alone comes to some 320 characters.
  for (orv_tCid cid = 0x50100; cid < 0x50150; inner = cid, cid += 8) {
    plant.classes.define("Level" + std::to_string(cid), cid, sizeof(Point))
        .with({standin::Attribute::of<Point>(std::string(31, 'a'), 0).of_class(inner)});
  }
  const orv_tOid deep = plant.add<Point>("Deep", {.cid = inner}).oid();
  open();

  const mvol_sAttribute sample = resolve_reference({deep, 0, offsetof(Point, Samples[1]), 2, 0}).value();
  // The name is cut to its buffer and still terminated, while offset, index and type stay exact:
  // Samples[1] is at 4 + 2 = 6.
  EXPECT_EQ(std::string(sample.name).size(), sizeof sample.name - 1);
  EXPECT_EQ(std::tuple(sample.offs, sample.idx, sample.tid), std::tuple(6U, 1U, orv_eType_Int16));

  orv_tAName name;
  EXPECT_EQ(vol_AttributeToName(&sts, &sample, kFullName, name, sizeof name), nullptr);
  EXPECT_EQ(sts, GDH__NAMEBUF);
}

}  // namespace
}  // namespace orv::db
