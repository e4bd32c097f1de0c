#pragma once
// An ad request of the simulated network, built with its builder.
#include <string>
#include <utility>
#include <vector>

namespace platform::admob {

class AdRequest {
 public:
  // The test-device marker that stands for every emulator.
  static constexpr const char* kTestDeviceSimulator = "SIMULATOR";

  class Builder {
   public:
    Builder& addTestDevice(std::string deviceId) {
      testDevices_.push_back(std::move(deviceId));
      return *this;
    }
    AdRequest build() const { return AdRequest(testDevices_); }

   private:
    std::vector<std::string> testDevices_;
  };

  AdRequest() = default;
  const std::vector<std::string>& testDevices() const { return testDevices_; }
  bool isTestRequest() const { return !testDevices_.empty(); }

 private:
  explicit AdRequest(std::vector<std::string> devices) : testDevices_(std::move(devices)) {}
  std::vector<std::string> testDevices_;
};

}  // namespace platform::admob
