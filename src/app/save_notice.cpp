#include "app/save_notice.h"

namespace game {

namespace {
constexpr double kFadeIn = 0.3, kFadeOut = 0.6;  // seconds
}  // namespace

SaveNotice::SaveNotice(rt::Runtime& runtime) : rt::Clip(runtime, "saveNotice"), hide_(runtime, kShown) {
  name = "saveNotice";
  x = (rt::Runtime::kDesignWidth - 400) / 2;
  y = 58;  // just below the banner, clear of the level-select screen's points
  // Nothing of it takes a tap: what lies beneath answers as if it were not there.
  mouseEnabled = false;
  mouseChildren = false;
  hide_.onComplete = [this] {
    rt_.tween(std::static_pointer_cast<rt::DisplayObject>(shared_from_this()), kFadeOut,
              {{rt::TweenProp::Alpha, 0}}, [this] { removeFromParent(); });
  };
}

void SaveNotice::show(rt::DisplayObject& parent) {
  auto notice = parent.child<SaveNotice>("saveNotice");
  if (!notice) {
    notice = std::make_shared<SaveNotice>(parent.runtime());
    notice->alpha = 0;
  }
  parent.addChild(notice);  // on top, even of a level added since it was first shown
  parent.runtime().tween(notice, kFadeIn * (1 - notice->alpha), {{rt::TweenProp::Alpha, 1}});
  notice->hide_.start();
}

}  // namespace game
