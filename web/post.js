// The game's state for the page and its tests: the automation driver's `dump` and `log`.
// Each answers nothing useful until the module has loaded (null or false).
function gravokReady() {
  return runtimeInitialized;
}
Module['gravokStarted'] = function () {
  return gravokReady() && ccall('gravok_web_started', 'number', [], []) === 1;
};
// The node at PATH ('' for the app's root) as JSON text, or null when there is none.
Module['gravokDump'] = function (path) {
  if (!gravokReady()) return null;
  var text = ccall('gravok_web_dump', 'string', ['string'], [path || '']);
  return text === '' ? null : text;
};
// The events logged since the last call, as JSON text. The game keeps its log only from the
// first call on (until then nothing reads it), so that call answers none.
Module['gravokLog'] = function () {
  return gravokReady() ? ccall('gravok_web_log', 'string', [], []) : null;
};
// True when every file write has reached the browser's storage.
Module['gravokStorageIdle'] = function () {
  return gravokReady() && ccall('gravok_web_storage_idle', 'number', [], []) === 1;
};
// Samples of sound the game has mixed so far.
Module['gravokMixed'] = function () {
  return gravokReady() ? ccall('gravok_web_mixed', 'number', [], []) : null;
};
