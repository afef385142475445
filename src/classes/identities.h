// The identities of the system's classes. Stored objects and other nodes depend on them, so they never change. A driver
// family lists its own beside its bodies.
#pragma once

#include "base/types.h"

// Class volume 0.0.0.1: what the database itself is made of.

inline constexpr orv_tCid orv_eClass_ClassDef = 0x10008;
inline constexpr orv_tCid orv_eClass_ObjBodyDef = 0x10020;
inline constexpr orv_tCid orv_eClass_Param = 0x10028;
inline constexpr orv_tCid orv_eClass_Input = 0x10030;
inline constexpr orv_tCid orv_eClass_Output = 0x10038;
inline constexpr orv_tCid orv_eClass_Intern = 0x10040;
inline constexpr orv_tCid orv_eClass_Buffer = 0x10048;
inline constexpr orv_tCid orv_eClass_ObjXRef = 0x10050;
inline constexpr orv_tCid orv_eClass_ClassHier = 0x10078;
inline constexpr orv_tCid orv_eClass_PlantHier = 0x10088;
inline constexpr orv_tCid orv_eClass_NodeHier = 0x100e8;
inline constexpr orv_tCid orv_eClass_Node = 0x100f8;
inline constexpr orv_tCid orv_eClass_AttrXRef = 0x10138;
inline constexpr orv_tCid orv_eClass_Alias = 0x10170;
inline constexpr orv_tCid orv_eClass_SubVolume = 0x10180;
inline constexpr orv_tCid orv_eClass_SharedVolume = 0x10188;
inline constexpr orv_tCid orv_eClass_DynamicVolume = 0x10190;
inline constexpr orv_tCid orv_eClass_SystemVolume = 0x10198;
inline constexpr orv_tCid orv_eClass_ClassVolume = 0x101a0;
inline constexpr orv_tCid orv_eClass_MountObject = 0x101c8;
inline constexpr orv_tCid orv_eClass_Security = 0x10220;
inline constexpr orv_tCid orv_eClass_DetachedClassVolume = 0x10228;
inline constexpr orv_tCid orv_eClass_Block = 0x10238;
inline constexpr orv_tCid orv_eClass_MountDynObject = 0x10250;
inline constexpr orv_tCid orv_eClass_RootVolume = 0x17800;
inline constexpr orv_tCid orv_eClass_WorkBenchVolume = 0x17808;
inline constexpr orv_tCid orv_eClass_DirectoryVolume = 0x17810;
inline constexpr orv_tCid orv_eClass_TypeHier = 0x17818;
inline constexpr orv_tCid orv_eClass_Type = 0x17820;
inline constexpr orv_tCid orv_eClass_Value = 0x17828;
inline constexpr orv_tCid orv_eClass_Bit = 0x17830;
inline constexpr orv_tCid orv_eClass_IoMethods = 0x17838;
inline constexpr orv_tCid orv_eClass_Method = 0x17840;

// Class volume 0.0.0.2: signals.

inline constexpr orv_tCid orv_eClass_Ai = 0x20020;
inline constexpr orv_tCid orv_eClass_Ao = 0x20050;
inline constexpr orv_tCid orv_eClass_Av = 0x20098;
inline constexpr orv_tCid orv_eClass_Co = 0x20128;
inline constexpr orv_tCid orv_eClass_Di = 0x202b0;
inline constexpr orv_tCid orv_eClass_Do = 0x202e8;
inline constexpr orv_tCid orv_eClass_Dv = 0x20378;
inline constexpr orv_tCid orv_eClass_Po = 0x20598;
inline constexpr orv_tCid orv_eClass_Sv = 0x20978;
inline constexpr orv_tCid orv_eClass_Ii = 0x20a20;
inline constexpr orv_tCid orv_eClass_Io = 0x20a28;
inline constexpr orv_tCid orv_eClass_Iv = 0x20a30;
inline constexpr orv_tCid orv_eClass_ATv = 0x20dc8;
inline constexpr orv_tCid orv_eClass_DTv = 0x20dd0;
inline constexpr orv_tCid orv_eClass_Bi = 0x21170;
inline constexpr orv_tCid orv_eClass_Bo = 0x21178;

// Class volume 0.0.0.2: channels.

inline constexpr orv_tCid orv_eClass_ChanAi = 0x200e0;
inline constexpr orv_tCid orv_eClass_ChanAit = 0x200e8;
inline constexpr orv_tCid orv_eClass_ChanAo = 0x200f0;
inline constexpr orv_tCid orv_eClass_ChanCo = 0x200f8;
inline constexpr orv_tCid orv_eClass_ChanDi = 0x20108;
inline constexpr orv_tCid orv_eClass_ChanDo = 0x20110;
inline constexpr orv_tCid orv_eClass_ChanIi = 0x20a10;
inline constexpr orv_tCid orv_eClass_ChanIo = 0x20a18;
inline constexpr orv_tCid orv_eClass_ChanBi = 0x21150;
inline constexpr orv_tCid orv_eClass_ChanBo = 0x21158;
inline constexpr orv_tCid orv_eClass_ChanD = 0x21270;
inline constexpr orv_tCid orv_eClass_ChanBiBlob = 0x21278;
inline constexpr orv_tCid orv_eClass_ChanBoBlob = 0x21280;

// Class volume 0.0.0.2: the PLC process, its I/O and their supervision.

inline constexpr orv_tCid orv_eClass_ASup = 0x20090;
inline constexpr orv_tCid orv_eClass_DSup = 0x20370;
inline constexpr orv_tCid orv_eClass_initstep = 0x20440;
inline constexpr orv_tCid orv_eClass_IOHandler = 0x20450;
inline constexpr orv_tCid orv_eClass_PlcThread = 0x20828;
inline constexpr orv_tCid orv_eClass_PlcProcess = 0x208b8;
inline constexpr orv_tCid orv_eClass_CycleSup = 0x208c8;
inline constexpr orv_tCid orv_eClass_SimulateConfig = 0x212d0;
inline constexpr orv_tCid orv_eClass_RedcomConfig = 0x21570;
inline constexpr orv_tCid orv_eClass_RedcomPacket = 0x21580;

// Class volume 0.0.0.2: the areas that hold the signals' values.

inline constexpr orv_tCid orv_eClass_AiArea = 0x27800;
inline constexpr orv_tCid orv_eClass_AoArea = 0x27808;
inline constexpr orv_tCid orv_eClass_AvArea = 0x27810;
inline constexpr orv_tCid orv_eClass_CaArea = 0x27818;
inline constexpr orv_tCid orv_eClass_CoArea = 0x27820;
inline constexpr orv_tCid orv_eClass_DiArea = 0x27828;
inline constexpr orv_tCid orv_eClass_DoArea = 0x27830;
inline constexpr orv_tCid orv_eClass_DvArea = 0x27838;
inline constexpr orv_tCid orv_eClass_IiArea = 0x27840;
inline constexpr orv_tCid orv_eClass_IoArea = 0x27848;
inline constexpr orv_tCid orv_eClass_IvArea = 0x27850;
inline constexpr orv_tCid orv_eClass_ATvArea = 0x27858;
inline constexpr orv_tCid orv_eClass_DTvArea = 0x27860;
inline constexpr orv_tCid orv_eClass_SvArea = 0x27868;
inline constexpr orv_tCid orv_eClass_BiArea = 0x27870;
inline constexpr orv_tCid orv_eClass_BoArea = 0x27878;
inline constexpr orv_tCid orv_eClass_InitArea = 0x27880;
