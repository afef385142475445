/*
 * Describes small boards and Linux devices as class definitions: their attributes, a few starting
 * values and, for the classes that a driver serves, a method table. Helper templates add what
 * several classes share and return the definition, so that each class can go on with its own
 * attributes in the same chain. Some classes list the shared attributes themselves, while the
 * one-wire and USB-IO cards list `Super` in their place. `define_devices_classes` runs all the
 * steps, and the results gather in the `Classes` object that it is given.
 */
#include "standin/classes/devices.h"

#include "drivers/method_table.h"

namespace standin {
namespace {

// A starting value for the `MotionControl_USBIO` card only; `MotionControl_USB` lists no channel
// count.
constexpr orv_tUInt16 kUsbIoChannels = 21;

// The attribute macros are given just a member's name and take the class from `Body`. Template
// parameters and local aliases must therefore keep that name wherever the macros are used.
template <class Body>
ClassDefinition& define_unit(Classes& classes, const char* name, orv_tCid cid) {
  return classes.define<Body>(name, cid).with({ORV_MEMBER(Description), ORV_MASK(Process), ORV_MEMBER(ThreadObject)});
}

// Both limits are left at zero here, unlike those of the Ixar cards, which `define_card` in
// ixar.cpp sets to 15 and 50.
template <class Body>
ClassDefinition& define_card_with_limits(Classes& classes, const char* name, orv_tCid cid) {
  return define_unit<Body>(classes, name, cid)
      .with({ORV_MEMBER(ErrorCount), ORV_MEMBER(ErrorSoftLimit), ORV_MEMBER(ErrorHardLimit)});
}

// Built without `define_unit`, so the rack has a description but neither `Process` nor
// `ThreadObject`, and it names no method table. The flag is what marks the class as a rack.
void define_base_rack(Classes& classes) {
  using Body = orv_sClass_BaseIORack;
  classes.define<Body>("BaseIORack", orv_eClass_BaseIORack)
      .with({ORV_MEMBER(Description)})
      .flagged(orv_mClassDef_IORack);
}

// Names no method table, so this class by itself brings no driver; the cards below that list
// `Super` name their own.
void define_base_card(Classes& classes) {
  using Body = orv_sClass_BaseIOCard;
  define_card_with_limits<Body>(classes, "BaseIOCard", orv_eClass_BaseIOCard)
      .with({ORV_MEMBER(Specification), ORV_MEMBER(DataSheet), ORV_MEMBER(Address), ORV_MEMBER(MaxNoOfChannels)});
}

// `Status` is listed as a plain member, not with `ORV_STATUS` as in `GPIO` or `Gertboard`, so it
// is not described in the same way as theirs.
void define_arduino(Classes& classes) {
  using Body = orv_sClass_Arduino_Uno;
  define_card_with_limits<Body>(classes, "Arduino_Uno", orv_eClass_Arduino_Uno)
      .with({ORV_MEMBER(Specification), ORV_MEMBER(DataSheet), ORV_MEMBER(Device), ORV_MEMBER(Status),
             ORV_MEMBER(WatchdogTime), ORV_MEMBER(BaudRate), ORV_MASK(Options), ORV_MEMBER(AiScanInterval),
             ORV_MEMBER(AoScanInterval), ORV_MEMBER(StallAction), ORV_MEMBER(Timeout), ORV_MEMBER(FirmwareVersion)})
      .driven_by(orv_gArduino_Uno_IoMethods);
}

// Starts from `define_unit` and not from `define_card_with_limits`, so the board has no error
// count and no error limits. The same holds for the two GPIO classes.
void define_gertboard(Classes& classes) {
  using Body = orv_sClass_Gertboard;
  define_unit<Body>(classes, "Gertboard", orv_eClass_Gertboard)
      .with({ORV_STATUS(Status), ORV_MEMBER(Buf1), ORV_MEMBER(Buf2), ORV_MEMBER(Buf3), ORV_MEMBER(Buf4),
             ORV_MEMBER(Buf5), ORV_MEMBER(Buf6), ORV_MEMBER(Buf7), ORV_MEMBER(Buf8), ORV_MEMBER(Buf9),
             ORV_MEMBER(Buf10), ORV_MEMBER(Buf11), ORV_MEMBER(Buf12), ORV_MEMBER(AD0), ORV_MEMBER(AD1), ORV_MEMBER(DA0),
             ORV_MEMBER(DA1)})
      .driven_by(orv_gGertboard_IoMethods);
}

// Each class has a block of its own because `Body` has to be declared anew for it; two different
// aliases of that name in one scope would not compile.
void define_gpio(Classes& classes) {
  {
    using Body = orv_sClass_GPIO;
    define_unit<Body>(classes, "GPIO", orv_eClass_GPIO).with({ORV_STATUS(Status)}).driven_by(orv_gGPIO_IoMethods);
  }
  {
    using Body = orv_sClass_GPIO_Module;
    define_unit<Body>(classes, "GPIO_Module", orv_eClass_GPIO_Module)
        .with({ORV_STATUS(Status), ORV_MEMBER(ScanInterval)})
        .driven_by(orv_gGPIO_Module_IoMethods);
  }
}

// Goes straight to `classes.define`, since `Super` stands for the attributes that `define_unit`
// would list. The channel count is set through a member of `orv_sClass_BaseIOCard` for the same
// reason. It is 1 to match the single `ChAi` or `ChAo` that each one-wire class adds.
template <class Body>
ClassDefinition& define_one_wire_card(Classes& classes, const char* name, orv_tCid cid) {
  return classes.define<Body>(name, cid)
      .with(
          {ORV_MEMBER(Super), ORV_STATUS(Status), ORV_MEMBER(Family), ORV_MEMBER(Resolution), ORV_MEMBER(ScanInterval)})
      .initially(&orv_sClass_BaseIOCard::MaxNoOfChannels, 1);
}

void define_one_wire(Classes& classes) {
  {
    using Body = orv_sClass_Maxim_DS18B20;
    define_one_wire_card<Body>(classes, "Maxim_DS18B20", orv_eClass_Maxim_DS18B20)
        .with({ORV_MEMBER(ChAi)})
        .driven_by(orv_gMaxim_DS18B20_IoMethods);
  }
  {
    using Body = orv_sClass_OneWire_AiDevice;
    define_one_wire_card<Body>(classes, "OneWire_AiDevice", orv_eClass_OneWire_AiDevice)
        .with({ORV_MEMBER(DataFile), ORV_MEMBER(ValueSearchString), ORV_MEMBER(ErrorValue), ORV_MEMBER(ChAi)})
        .driven_by(orv_gOneWire_AiDevice_IoMethods);
  }
  {
    using Body = orv_sClass_OneWire_AoDevice;
    define_one_wire_card<Body>(classes, "OneWire_AoDevice", orv_eClass_OneWire_AoDevice)
        .with({ORV_MEMBER(DataFile), ORV_MEMBER(Format), ORV_MEMBER(ErrorValue), ORV_MEMBER(ChAo)})
        .driven_by(orv_gOneWire_AoDevice_IoMethods);
  }
}

// Shared by the SPI and UDP cards, which exchange an input area and an output area of bytes. Both
// area sizes start at zero, so a new object describes empty areas until they are set.
template <class Body>
ClassDefinition& define_byte_area_card(Classes& classes, const char* name, orv_tCid cid) {
  return define_card_with_limits<Body>(classes, name, cid)
      .with({ORV_MEMBER(Device), ORV_MEMBER(ByteOrdering), ORV_MEMBER(FloatRepresentation), ORV_STATUS(Status),
             ORV_MEMBER(InputAreaSize), ORV_MEMBER(OutputAreaSize)});
}

void define_byte_area_cards(Classes& classes) {
  {
    using Body = orv_sClass_SPI_Slave;
    define_byte_area_card<Body>(classes, "SPI_Slave", orv_eClass_SPI_Slave)
        .with({ORV_MEMBER(Mode), ORV_MEMBER(BitsPerWord), ORV_BOOLEAN(LSB_First), ORV_MEMBER(MaxSpeed)})
        .driven_by(orv_gSPI_Slave_IoMethods);
  }
  {
    using Body = orv_sClass_UDP_IO;
    define_byte_area_card<Body>(classes, "UDP_IO", orv_eClass_UDP_IO)
        .with({ORV_MEMBER(RemoteHostName), ORV_MEMBER(RemoteAddress), ORV_MEMBER(RemotePort), ORV_MEMBER(LocalPort),
               ORV_MEMBER(Link), ORV_MEMBER(LinkTimeout), ORV_MEMBER(ReconnectTime), ORV_MEMBER(RX_Packets),
               ORV_MEMBER(TX_Packets), ORV_BOOLEAN(EnableHeader), ORV_MEMBER(MessageId), ORV_BOOLEAN(UseKeepAlive),
               ORV_MEMBER(KeepAliveTime), ORV_MEMBER(KeepAliveDiff)})
        .driven_by(orv_gUDP_IO_IoMethods);
  }
}

// The three classes are built in three ways: the joystick as a card with limits,
// `MotionControl_USB` as a plain unit, and `MotionControl_USBIO` on `Super`. An attribute added to
// one of the helpers therefore does not reach all of them.
void define_usb_devices(Classes& classes) {
  {
    using Body = orv_sClass_USB_Joystick;
    define_card_with_limits<Body>(classes, "USB_Joystick", orv_eClass_USB_Joystick)
        .with({ORV_MEMBER(Specification), ORV_MEMBER(DataSheet), ORV_MEMBER(Device), ORV_STATUS(Status)})
        .driven_by(orv_gUSB_Joystick_IoMethods);
  }
  {
    using Body = orv_sClass_MotionControl_USB;
    // `as` states the type Enum for `Status` outright, in place of the one that the plain member
    // would be described with.
    define_unit<Body>(classes, "MotionControl_USB", orv_eClass_MotionControl_USB)
        .with({ORV_MEMBER(Status).as(orv_eType_Enum)})
        .driven_by(orv_gMotionControl_USB_IoMethods);
  }
  {
    using Body = orv_sClass_MotionControl_USBIO;
    classes.define<Body>("MotionControl_USBIO", orv_eClass_MotionControl_USBIO)
        .with({ORV_MEMBER(Super), ORV_MEMBER(Status).as(orv_eType_Enum), ORV_MEMBER(WatchdogTime)})
        .initially(&orv_sClass_BaseIOCard::MaxNoOfChannels, kUsbIoChannels)
        .driven_by(orv_gMotionControl_USBIO_IoMethods);
  }
}

}  // namespace

// No step uses what another returns; they share only `classes`. A new group of classes has to be
// called from here to be defined at all.
void define_devices_classes(Classes& classes) {
  define_base_rack(classes);
  define_base_card(classes);
  define_arduino(classes);
  define_gertboard(classes);
  define_gpio(classes);
  define_one_wire(classes);
  define_byte_area_cards(classes);
  define_usb_devices(classes);
}

}  // namespace standin
