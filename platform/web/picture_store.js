// The pictures of a first screen as this browser drew them, kept for the next visit: parsing an
// SVG and drawing it at a phone's size is most of a first frame's work, and the next visit on
// the same screen needs the same pictures at the same sizes. They are kept as PNG in the
// browser's Cache Storage, one cache per data package (a new version draws afresh, and the
// old cache goes), under the screen's size and the scene; the browser decodes a kept PNG off
// this thread. Nothing here is needed: any failure just means drawing from the SVG.
// Plain script on purpose, as page.js.
'use strict';

(function () {
  var PREFIX = 'studyroom-pictures-';
  // A first screen names a handful of pictures; this many are more than any keeps.
  var MOST = 32;
  // A store that has not said what it keeps by then is taken to keep nothing.
  var ANSWER_MS = 3000;

  function sizeKey(name, w, h) {
    return name + ' ' + w + 'x' + h;
  }

  // version: the data package's file name (it has its content's hash); place: the screen's
  // size and the scene, e.g. "2532x1170/Main".
  function open(version, place) {
    var cacheName = PREFIX + version.replace(/[^A-Za-z0-9._-]/g, '_');
    var base = 'studyroom-pictures/' + place.replace(/[^A-Za-z0-9_x-]/g, '_') + '/';
    var listUrl = base + 'list.json';
    var decoded = {};   // sizeKey -> ImageBitmap
    var pending = {};   // sizeKey -> true while it decodes
    var kept = [];      // [name, w, h] of the pictures kept for this place
    var cache = null;
    var settled = false;  // the list is read (or given up on)

    function urlOf(name, w, h) {
      return base + encodeURIComponent(name) + '/' + w + 'x' + h + '.png';
    }

    var ready = Promise.resolve();
    if (window.caches && window.createImageBitmap) {
      var read = caches.open(cacheName).then(function (c) {
        cache = c;
        return c.match(listUrl);
      }).then(function (hit) {
        return hit ? hit.json() : [];
      }).then(function (list) {
        kept = Array.isArray(list) ? list.slice(0, MOST) : [];
        kept.forEach(function (p) {
          var key = sizeKey(p[0], p[1], p[2]);
          pending[key] = true;
          cache.match(urlOf(p[0], p[1], p[2]))
            .then(function (hit) { return hit ? hit.blob() : null; })
            .then(function (blob) { return blob ? createImageBitmap(blob) : null; })
            .then(function (bitmap) {
              if (bitmap) decoded[key] = bitmap;
            }, function () { /* drawn from the SVG instead */ })
            .then(function () { delete pending[key]; });
        });
      }).catch(function () {
        cache = null;
        kept = [];
      });
      ready = Promise.race([read, new Promise(function (resolve) { setTimeout(resolve, ANSWER_MS); })]);
      // Older versions' pictures are of no further use.
      caches.keys().then(function (names) {
        names.forEach(function (n) {
          if (n.indexOf(PREFIX) === 0 && n !== cacheName) caches.delete(n);
        });
      }).catch(function () {});
    }

    ready.then(function () { settled = true; });

    return {
      // Resolves once the list of kept pictures is read (at once when there is none).
      ready: ready,
      // True once the list is read: until then any picture may be among them.
      settled: function () {
        return settled;
      },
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
      // Keeps the pictures ({name, w, h, canvas}) this visit drew for its first screen and the
      // place did not have yet.
      keep: function (drawn) {
        if (!cache) return Promise.resolve();
        var known = {};
        kept.forEach(function (p) { known[sizeKey(p[0], p[1], p[2])] = true; });
        var fresh = drawn.filter(function (d) { return !known[sizeKey(d.name, d.w, d.h)]; })
          .slice(0, Math.max(0, MOST - kept.length));
        if (!fresh.length) return Promise.resolve();
        return Promise.all(fresh.map(function (d) {
          return new Promise(function (resolve) { d.canvas.toBlob(resolve, 'image/png'); })
            .then(function (blob) {
              if (!blob) return null;
              return cache.put(urlOf(d.name, d.w, d.h), new Response(blob,
                { headers: { 'Content-Type': 'image/png' } })).then(function () {
                return [d.name, d.w, d.h];
              });
            });
        })).then(function (added) {
          kept = kept.concat(added.filter(function (a) { return a; }));
          return cache.put(listUrl, new Response(JSON.stringify(kept),
            { headers: { 'Content-Type': 'application/json' } }));
        }).catch(function () { /* full or refused: the next visit draws from the SVG */ });
      },
    };
  }

  window.StudyRoomPictures = { open: open };
})();
