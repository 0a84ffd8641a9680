// The node build reads the same environment as the desktop program (LANG for the device's
// language, STUDYROOM_GAME_DATA), not the stand-in one a browser module gets.
var Module = typeof Module !== 'undefined' ? Module : {};
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var names = Object.keys(process.env);
  for (var i = 0; i < names.length; i++) {
    ENV[names[i]] = process.env[names[i]];
  }
});
