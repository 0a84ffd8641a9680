// The pictures of a first screen as this browser drew them, kept for the next visit: parsing an
// SVG and drawing it at a phone's size is most of a first frame's work, and the next visit on
// the same screen needs the same pictures at the same sizes. They are kept as PNG in the
// browser's Cache Storage, one cache per data package (a new version draws afresh, and the
// old cache goes), under the screen's size and the scene. The list of what a place keeps is in
// local storage, read at once: read from Cache Storage, its body came in only after the
// module's own big reads, and the first frame waited for it. Nothing here is needed: any
// failure just means drawing from the SVG.
//
// The page's service worker reads and decodes them (sw.js) and hands over the decoded
// pictures. Read here, a picture's bytes reach its decoder only in turns of this thread, which
// a loading page keeps busy: they were decoded after the module had started, and the first
// frame waited for them.
// Plain script on purpose, as page.js; tools/web_site.py puts it into the page's head.
'use strict';

(function () {
  var PREFIX = 'studyroom-pictures-';
  // The local storage key of a place's list: this, the cache's name, ':' and the place.
  var LIST_PREFIX = 'studyroom-page:pictures:';
  // A first screen names a handful of pictures; this many are more than any keeps.
  var MOST = 32;
  // A kept picture that the cache has not given by then is drawn from its SVG.
  var ANSWER_MS = 3000;

  function sizeKey(name, w, h) {
    return name + ' ' + w + 'x' + h;
  }

  // version: the data package's file name (it has its content's hash); place: the screen's
  // size and the scene, e.g. "2532x1170/Main".
  function open(version, place) {
    var cacheName = PREFIX + version.replace(/[^A-Za-z0-9._-]/g, '_');
    var base = 'studyroom-pictures/' + place.replace(/[^A-Za-z0-9_x-]/g, '_') + '/';
    var listKey = LIST_PREFIX + cacheName + ':' + base;
    var decoded = {};   // sizeKey -> ImageBitmap
    var pending = {};   // sizeKey -> true while it decodes
    var done = {};      // sizeKey -> a promise settled once it is decoded or given up on
    var finish = {};    // sizeKey -> what settles that promise
    var kept = [];      // [name, w, h] of the pictures kept for this place
    var usable = false;  // the browser has Cache Storage and local storage for this

    function settle(key) {
      delete pending[key];
      if (finish[key]) finish[key]();
      delete finish[key];
    }

    function urlOf(name, w, h) {
      return base + encodeURIComponent(name) + '/' + w + 'x' + h + '.png';
    }

    var storage = null;
    try {
      storage = window.localStorage;
    } catch (e) {
      storage = null;
    }
    if (window.caches && window.createImageBitmap && storage) {
      usable = true;
      var list = [];
      try {
        list = JSON.parse(storage.getItem(listKey) || '[]');
      } catch (e) {
        list = [];
      }
      kept = Array.isArray(list) ? list.filter(function (p) {
        return Array.isArray(p) && p.length === 3 && typeof p[0] === 'string';
      }).slice(0, MOST) : [];
      kept.forEach(function (p) {
        var key = sizeKey(p[0], p[1], p[2]);
        pending[key] = true;
        done[key] = new Promise(function (resolve) { finish[key] = resolve; });
      });
      var arrived = function (key, bitmap) {
        if (!pending[key]) return;
        if (bitmap) decoded[key] = bitmap;
        settle(key);
      };
      var worker = navigator.serviceWorker && navigator.serviceWorker.controller;
      if (worker && window.MessageChannel && kept.length) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function (e) {
          if (e.data && typeof e.data.key === 'string') arrived(e.data.key, e.data.bitmap);
        };
        worker.postMessage({ pictures: cacheName, kept: kept.map(function (p) {
          return { key: sizeKey(p[0], p[1], p[2]),
            url: new URL(urlOf(p[0], p[1], p[2]), window.location.href).href };
        }) }, [channel.port2]);
      } else {
        // Each straight from the cache by name: a round trip fewer than opening it first.
        kept.forEach(function (p) {
          var key = sizeKey(p[0], p[1], p[2]);
          caches.match(urlOf(p[0], p[1], p[2]), { cacheName: cacheName })
            .then(function (hit) { return hit ? hit.blob() : null; })
            .then(function (blob) { return blob ? createImageBitmap(blob) : null; })
            .then(function (bitmap) { arrived(key, bitmap); },
              function () { arrived(key, null); });  // drawn from the SVG instead
        });
      }
      setTimeout(function () {
        Object.keys(pending).forEach(settle);
      }, ANSWER_MS);
      // Older versions' pictures, and their lists, are of no further use.
      caches.keys().then(function (names) {
        names.forEach(function (n) {
          if (n.indexOf(PREFIX) === 0 && n !== cacheName) caches.delete(n);
        });
      }).catch(function () {});
      try {
        for (var i = storage.length - 1; i >= 0; i--) {
          var k = storage.key(i);
          if (k && k.indexOf(LIST_PREFIX) === 0 && k.indexOf(LIST_PREFIX + cacheName + ':') !== 0)
            storage.removeItem(k);
        }
      } catch (e) { /* refused: the old lists stay, and name nothing this version has */ }
    }

    return {
      // Whether anything is kept here: the first screen was drawn here before.
      any: function () {
        return kept.length > 0;
      },
      // Whether a picture of this name is kept here, at whatever size.
      has: function (name) {
        return kept.some(function (p) { return p[0] === name; });
      },
      // The kept picture at this size, once decoded.
      get: function (name, w, h) {
        return decoded[sizeKey(name, w, h)];
      },
      // True while the kept picture at this size is still being decoded.
      waiting: function (name, w, h) {
        return pending[sizeKey(name, w, h)] === true;
      },
      // Whether any kept picture is still being decoded.
      busy: function () {
        return Object.keys(pending).length > 0;
      },
      // Settles once every kept picture is decoded, or will not be.
      allDecoded: function () {
        return Promise.all(Object.keys(done).map(function (k) { return done[k]; }));
      },
      // Settles once the kept picture at this size is decoded, or will not be.
      decoded: function (name, w, h) {
        return done[sizeKey(name, w, h)] || Promise.resolve();
      },
      // Keeps the pictures ({name, w, h, canvas}) this visit drew for its first screen and the
      // place did not have yet.
      keep: function (drawn) {
        if (!usable) return Promise.resolve();
        var known = {};
        kept.forEach(function (p) { known[sizeKey(p[0], p[1], p[2])] = true; });
        var fresh = drawn.filter(function (d) { return !known[sizeKey(d.name, d.w, d.h)]; })
          .slice(0, Math.max(0, MOST - kept.length));
        if (!fresh.length) return Promise.resolve();
        return caches.open(cacheName).then(function (cache) {
          return Promise.all(fresh.map(function (d) {
            return new Promise(function (resolve) { d.canvas.toBlob(resolve, 'image/png'); })
              .then(function (blob) {
                if (!blob) return null;
                return cache.put(urlOf(d.name, d.w, d.h), new Response(blob,
                  { headers: { 'Content-Type': 'image/png' } })).then(function () {
                  return [d.name, d.w, d.h];
                });
              });
          }));
        }).then(function (added) {
          kept = kept.concat(added.filter(function (a) { return a; }));
          // The list names only what is in the cache by now.
          storage.setItem(listKey, JSON.stringify(kept));
        }).catch(function () { /* full or refused: the next visit draws from the SVG */ });
      },
    };
  }

  // This page's store, opened as the page's head is read (this script is in it), so that the
  // kept pictures are on their way before any other script runs: the first picture of a repeat
  // visit waits for nothing else. The scene the game opens on, as its flags pick it, is read
  // here for page.js too.
  var params = new URLSearchParams(window.location.search);
  var firstScene = params.get('scene') || (params.has('stage') ? 'InGame' : 'Main');
  var store = null;
  try {
    var files = JSON.parse(document.getElementById('studyroom-files').textContent);
    var dpr = window.StudyRoomPixelRatio();
    store = open(files.data.url, Math.round(window.innerWidth * dpr) + 'x' +
      Math.round(window.innerHeight * dpr) + '/' + firstScene);
  } catch (e) {
    store = null;  // nothing kept: every picture is drawn from its SVG
  }
  window.StudyRoomPictures = { store: store, firstScene: firstScene };
})();
