// The page's side of the browser build, linked into the module (--js-library).
mergeInto(LibraryManager.library, {
  // Mounts the browser's storage at PATH and loads it; reports to gravok_web_documents_loaded.
  gravok_web_mount_documents__deps: ['$FS', '$IDBFS'],
  gravok_web_mount_documents: function (pathPtr) {
    var path = UTF8ToString(pathPtr);
    try {
      FS.mkdir(path);
    } catch (e) {
      // Already there.
    }
    FS.mount(IDBFS, {}, path);
    // Without this the browser may drop the progress when space runs low.
    if (typeof navigator !== 'undefined' && navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) {
        Module['gravokPersistent'] = granted;
      }, function () {
        Module['gravokPersistent'] = false;
      });
    }
    FS.syncfs(true, function (err) {
      if (err) console.warn('gravok: loading the documents failed', err);
      Module['_gravok_web_documents_loaded'](err ? 0 : 1);
    });
  },

  // Copies the documents to the browser's storage; reports to gravok_web_documents_synced.
  gravok_web_sync_documents__deps: ['$FS'],
  gravok_web_sync_documents: function () {
    FS.syncfs(false, function (err) {
      if (err) console.warn('gravok: saving the documents failed', err);
      Module['_gravok_web_documents_synced'](err ? 0 : 1);
    });
  },

  // The browser's and the phone's Back go back one screen, as Escape does: while a screen other
  // than the title is open the page keeps one history entry of its own above the page's, and
  // Back taking it is handed to the game (which makes it again if the game is still away from
  // the title). Back to the title by the game's own buttons, the entry is taken away, so that
  // Back on the title leaves the page (or closes the installed app) as anywhere else.
  gravok_web_screen__deps: ['$gravokHistory'],
  gravok_web_screen: function (away) {
    gravokHistory.set(away !== 0);
  },
  $gravokHistory: {
    want: false,     // the game is away from the title
    guarded: false,  // our entry is the one in front
    leaving: false,  // we went back off our entry ourselves; its popstate is ours
    started: false,
    set: function (away) {
      var h = gravokHistory;
      h.want = away;
      if (!h.started) {
        h.started = true;
        // A reload on our entry finds it still in front.
        h.guarded = !!(history.state && history.state.gravok);
        window.addEventListener('popstate', h.popped);
      }
      h.apply();
    },
    apply: function () {
      var h = gravokHistory;
      if (h.leaving) return;  // once its popstate has come
      if (h.want && !h.guarded) {
        history.pushState({gravok: 1}, '');
        h.guarded = true;
      } else if (!h.want && h.guarded) {
        h.leaving = true;
        history.back();
      }
    },
    popped: function () {
      var h = gravokHistory;
      if (h.leaving) {
        h.leaving = false;
        h.guarded = false;
        h.apply();
      } else if (h.guarded) {
        h.guarded = false;
        // The game tells its screen again on its next frame: still away from the title (a
        // level gone back to the level select, or a Back that did nothing while a screen was
        // still opening), the entry is made again.
        Module['_gravok_web_back']();
      }
    },
  },

  // The game ended itself (its Exit button): a page cannot close, so it tells the page.
  gravok_web_exited: function () {
    Module['gravokExited'] = true;
    if (typeof window !== 'undefined') window.dispatchEvent(new Event('gravokexit'));
  },
});
