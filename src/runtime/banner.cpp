/*
 * Logs each request made of the banner service and, where banners are supported, keeps the flags
 * that decide whether the house banner is drawn. Creating the banner schedules a delayed call that
 * marks it loaded; until that has run, draw() shows nothing, whatever showAll() asked for.
 */
#include "banner.h"

#include "event_log.h"
#include "runtime.h"

namespace rt {

namespace {
void call(Runtime& runtime, nlohmann::json event) {
  event["kind"] = "banner";
  runtime.log().add(std::move(event));
}
}  // namespace

BannerService::BannerService(Runtime& runtime, bool supported) : rt_(runtime), supported_(supported) {}

bool BannerService::isSupported() {
  call(rt_, {{"call", "isSupported"}, {"result", supported_}});
  return supported_;
}

void BannerService::setLogging(bool on) {
  call(rt_, {{"call", "setLogging"}, {"on", on}});
}
void BannerService::setProductionMode(bool on) {
  call(rt_, {{"call", "setProductionMode"}, {"on", on}});
}
void BannerService::setUnitId(const std::string& unit) {
  call(rt_, {{"call", "setUnitId"}, {"unit", unit}});
}

void BannerService::createBanner(Size, Position, const std::string& id, const std::string& unit,
                                 bool showWhenLoaded) {
  call(rt_,
       {{"call", "create"}, {"id", id}, {"unit", unit}, {"size", "standard"}, {"position", "top-center"}});
  // The call is logged even when it changes nothing. A second create neither restarts the load
  // time nor touches the shown flag.
  if (!supported_ || created_) return;
  created_ = true;
  shown_ = showWhenLoaded;
  // Loading sets only loaded_, so a hideAll() or showAll() made during these 500 ms still decides
  // what appears at their end.
  rt_.after(token_, kLoadTime, [this] { loaded_ = true; });
}

void BannerService::showAll() {
  call(rt_, {{"call", "show"}});
  if (!supported_) return;
  shown_ = true;
}

void BannerService::hideAll() {
  call(rt_, {{"call", "hide"}});
  if (!supported_) return;
  shown_ = false;
}

void BannerService::draw(Renderer& renderer) const {
  if (showing()) renderer.drawImage("houseBanner", rect(), 1.0);
}

}  // namespace rt
