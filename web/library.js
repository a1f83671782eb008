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

  // The game ended itself (its Exit button): a page cannot close, so it tells the page.
  gravok_web_exited: function () {
    Module['gravokExited'] = true;
    if (typeof window !== 'undefined') window.dispatchEvent(new Event('gravokexit'));
  },
});
