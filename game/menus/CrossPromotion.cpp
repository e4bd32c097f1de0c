/*
 * Fetches a randomly chosen promotion picture, opens the link that belongs to it on request, and
 * runs a repeating notice that ends in an interstitial. The picture number drawn at start ties the
 * two downloads together: the picture is fetched at once, its link file only when AD is called.
 * Link text has to pass isSafePromotedLink before it is opened. Failed downloads are logged and
 * leave the screen as it was.
 */
#include "game/menus/CrossPromotion.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/net/Net.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"
#include "game/ads/core/AdsMaster.h"
#include "game/state/Links.h"

namespace {

constexpr int32_t kPictures = 5;
constexpr float kNoticeDelay = 70.0f;
constexpr float kNoticeShown = 3.0f;

// Picture 3 with suffix "j.txt" gives the base followed by "003j.txt". The base is joined as it
// stands, so it must bring its own trailing separator.
std::string promotionFile(int32_t picture, std::string_view suffix) {
  return Links::current().promotionBase + "00" + std::to_string(picture) + std::string(suffix);
}

}  // namespace

// Works on a view without the trailing line breaks, so a link file ending in a newline is not
// refused for it. The first failing test sets why; on success why is left untouched.
bool isSafePromotedLink(std::string_view link, std::string& why) {
  std::string_view body = link;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  for (char c : body) {
    // Plain char may be signed: byte 0xC3 would then be -61 and count as a control character. The
    // cast keeps it at 195.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == ' ') {
      why = "it holds spaces or control characters";
      return false;
    }
    if (std::string_view("`$;|<>\\\"'").find(c) != std::string_view::npos) {
      why = std::string("it holds the shell character '") + c + "'";
      return false;
    }
  }
  if (!engine::Application::isAllowedUrl(body)) {
    why = "only http, https and market links are opened";
    return false;
  }
  return true;
}

// ---- img ----

void img::onFirstFrame() {
  startSequence(showPicture());
}

engine::Sequence img::showPicture() {
  // Drawn before any early return, so AD has a picture number even if no picture arrives.
  i = engine::Runtime::current().random().range(1, kPictures + 1);
  if (Links::current().promotionBase.empty()) co_return;  // no base: the shipped picture stays
  url = promotionFile(i, ".jpg");
  auto request = co_await engine::net::download(url);
  if (!request->ok()) {
    engine::Log::info("promotion picture " + url + " not loaded: " + request->error());
    co_return;
  }
  std::string error;
  auto bytes = request->bytes();
  auto texture = engine::Texture::decode(bytes.data(), bytes.size(), error);
  if (!texture) {
    engine::Log::info("promotion picture " + url + " is no image: " + error);
    co_return;
  }
  // The image is looked at only now, after the download, because it may have gone while the
  // sequence was waiting.
  if (!img1) co_return;
  const engine::Vec4 whole{0, 0, float(texture->width()), float(texture->height())};
  img1->setSprite(engine::Sprite::create(texture, whole, {0, 0}));
  img1->color = engine::Color::white();
}

void img::AD() {
  // Until onFirstFrame has run, i is 0 and a click does nothing.
  if (i < 1 || i > kPictures) return;
  startSequence(openPictureLink(i));
}

// The number is passed by value, so the sequence keeps its picture even if i changes during the
// download.
engine::Sequence img::openPictureLink(int32_t picture) {
  auto request = co_await engine::net::download(promotionFile(picture, "j.txt"));
  if (!request->ok()) {
    engine::Log::info("Error .. " + request->error());
    co_return;
  }
  const std::string& body = request->text();
  engine::Log::info("Found ... ==>" + body + "<==");
  std::string why;
  if (!isSafePromotedLink(body, why)) {
    engine::Log::warning("promotion link not opened: " + why);
    co_return;
  }
  engine::Application::openUrl(body);
}

void img::StartGame() {
  auto& scenes = engine::Runtime::current().scenes();
  if (scenes.canLoad("Menu")) scenes.load("Menu");
}

void img::RA() {
  openLink(Links::current().promotionRate);
}

ENGINE_REGISTER_TYPE(img, "img") {
  type.field("img1", &img::img1)
      .field("url", &img::url)
      .field("i", &img::i)
      .method("AD", &img::AD)
      .method("StartGame", &img::StartGame)
      .method("RA", &img::RA);
}

// ---- ADS ----

void ADS::onFrameTick() {
  // canad is true while a cycle is running, so only one runs at a time.
  if (canad) return;
  if (adOB) adOB->setActive(false);
  canad = true;
  startSequence(cycle());
}

// 70 seconds of waiting and 3 of notice make the 73-second period. Clearing canad at the end lets
// the next frame tick hide the notice and start the next cycle.
engine::Sequence ADS::cycle() {
  co_await engine::waitSeconds(kNoticeDelay);
  if (adOB) adOB->setActive(true);
  co_await engine::waitSeconds(kNoticeShown);
  zor::ad::AdsMaster::ShowInterstitial();
  canad = false;
}

void ADS::APPAD() {
  openLink(Links::current().noticeGame);
}

ENGINE_REGISTER_TYPE(ADS, "ADS") {
  type.field("canad", &ADS::canad).field("adOB", &ADS::adOB).method("APPAD", &ADS::APPAD);
}

// ---- ADDD ----

void ADDD::adDDDd() {
  openLink(Links::current().buttonGame);
}

ENGINE_REGISTER_TYPE(ADDD, "ADDD") {
  type.method("adDDDd", &ADDD::adDDDd);
}
