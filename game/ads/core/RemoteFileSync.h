#pragma once
// Fetches key=value text files and fills records from them. Each record type
// T is a registered record (ENGINE_REGISTER_RECORD) whose bool, string, float
// and int fields (optional ones too) take the values of the lines that carry
// their names. The last text fetched for T is kept in the preference store
// under "RemoteFileSync_" + T's full name.
//
//   RemoteFileSync::Instance()->FetchData<Tuning>(url, [](std::optional<Tuning> t) { ... }, 30.0f);
//   std::optional<Tuning> cached = RemoteFileSync::GetData<Tuning>();
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/net/Net.h"
#include "engine/prefs/PreferenceStore.h"

namespace zor::ad {

class RemoteFileSync : public engine::Behaviour {
 public:
  template <class T>
  using OnDataFetched = std::function<void(std::optional<T>)>;

  static RemoteFileSync* Instance();

  // Downloads `url`; on failure tries again every `tryToResend` seconds
  // (scaled time) while that is positive.
  template <class T>
  void FetchData(const std::string& url, OnDataFetched<T> callback, float tryToResend) {
    startSequence(FetchDataSync<T>(url, std::move(callback), 0.0f, tryToResend));
  }

  template <class T>
  static std::string GetKey() {
    return "RemoteFileSync_" + FullName(typeid(T));
  }

  // The record read from the stored text, or none when nothing is stored.
  template <class T>
  static std::optional<T> GetData() {
    std::optional<std::string> text = StoredText(GetKey<T>());
    if (!text) return std::nullopt;
    T record{};
    Fill(typeid(T), &record, *text);
    return record;
  }

  void onFirstFrame() override;

  // "namespace.Type": the registered name, else the C++ name with points.
  static std::string FullName(const std::type_info& type);
  // Fills the registered fields of the record at `record` from `text`.
  static void Fill(const std::type_info& type, void* record, const std::string& text);
  static void ResetForTests() { _instance.reset(); }

 private:
  template <class T>
  engine::Sequence FetchDataSync(std::string url, OnDataFetched<T> callback, float delay,
                                 float tryToResend) {
    if (delay != 0.0f) co_await engine::waitSeconds(delay);
    LogLoading(url);
    std::shared_ptr<engine::DownloadRequest> request = co_await engine::net::download(url);
    if (!request || !request->ok()) {
      if (tryToResend > 0.0f)
        startSequence(FetchDataSync<T>(url, std::move(callback), tryToResend, tryToResend));
      co_return;
    }
    Store(GetKey<T>(), request->text());
    std::optional<T> data = GetData<T>();
    if (callback) callback(std::move(data));
  }

  void LogLoading(const std::string& url) const;
  static std::optional<std::string> StoredText(const std::string& key);
  static void Store(const std::string& key, const std::string& text);

  static engine::Ref<RemoteFileSync> _instance;
};

}  // namespace zor::ad
