/*
 * Translates a mask version into a display name through a fixed table. In the table the top hex
 * digit goes with the medium: 0 twisted pair, 1 powerline, 2 RF, 5 IP.
 */
#include "zadode/knx/MaskVersion.h"

namespace zadode {
namespace knx {

std::string MaskVersion::getDescription(unsigned int maskVersion) {
  // The whole value must match, with no masking or nearest version: 0x0012 gives "Twisted Pair BCU
  // 1.2", but 0x0014 gives "Unknown".
  switch (maskVersion) {
    case 0x0010: return "Twisted Pair BCU 1.0";
    case 0x0011: return "Twisted Pair BCU 1.1";
    case 0x0012: return "Twisted Pair BCU 1.2";
    case 0x0013: return "Twisted Pair BCU 1.3";
    case 0x0020: return "Twisted Pair BCU 2.0";
    case 0x0021: return "Twisted Pair BCU 2.1";
    case 0x0025: return "Twisted Pair BCU 2.5";
    // These three versions share one name, so the text cannot be turned back into a number.
    case 0x0700:
    case 0x0701:
    case 0x0705: return "Twisted Pair System 7";
    case 0x07B0: return "Twisted Pair System B";
    case 0x0900: return "Twisted Pair Coupler";
    case 0x0910: return "Twisted Pair Coupler 1.0";
    case 0x0911: return "Twisted Pair Coupler 1.1";
    case 0x0912: return "Twisted Pair Coupler 1.2";
    case 0x091A: return "Twisted Pair IP Router";
    case 0x1011: return "Powerline BCU 1.1";
    case 0x1012: return "Powerline BCU 1.2";
    case 0x1013: return "Powerline BCU 1.3";
    case 0x17B0: return "Powerline System B";
    case 0x1900: return "Powerline <-> Twisted Pair Media Coupler";
    case 0x2010: return "RF Bi directional";
    case 0x2300: return "RF";
    case 0x5705: return "IP System 7";
    default: return "Unknown";
  }
}

}  // namespace knx
}  // namespace zadode
