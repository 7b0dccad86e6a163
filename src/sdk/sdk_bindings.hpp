#pragma once
// The channel binding table and the class registry that stands in for finding a class by its
// full name: a channel class registers a factory under its full name ("Zorva.TarnSdk").
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/sdk/base_sdk.hpp"
#include "src/sdk/sdk_types.hpp"

namespace cadenza {

struct SdkBindingItem {
  std::string ClassFullName;
  bool IsSupportCloudArchive = false;
  std::string Abbreviation;  // short tag in the version code
};

// Channel -> binding, fixed at start. Channels without a row get DemoSdk.
const std::map<AppChannel, SdkBindingItem>& SdkBindings();
const SdkBindingItem* FindSdkBinding(AppChannel channel);

class SdkClassRegistry {
 public:
  using Factory = std::function<std::unique_ptr<BaseSdk>()>;
  // The classes of this system ("Zorva.TarnSdk", "Zorva.DemoSdk", "Zorva.ZorvaTestSdk") are
  // registered on first use; tests may add their own.
  static void Register(std::string fullName, Factory factory);
  static bool Contains(std::string_view fullName);
  // Null when no class of that name is known.
  static std::unique_ptr<BaseSdk> Create(std::string_view fullName);
};

// The sea-app test for a channel (used when the channel does not answer itself).
bool SeaAppTest(AppChannel channel, ChannelName reported);

}  // namespace cadenza
