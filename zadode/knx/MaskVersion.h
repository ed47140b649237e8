#pragma once
#include <string>

namespace zadode {
namespace knx {

// Names of KNX mask versions (device descriptor type 0).
class MaskVersion {
 public:
  // The name of the mask version, or "Unknown".
  static std::string getDescription(unsigned int maskVersion);
};

}  // namespace knx
}  // namespace zadode
