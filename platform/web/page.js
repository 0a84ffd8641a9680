// The page's side of the game: the canvas, the font, the sprites, WebAudio and the browser's
// storage, for the module's C++ (app/page/*.cpp) to call through StudyRoomPage.
// Plain script on purpose: no modules, no build step.
'use strict';

(function () {
  var FONT = 'StudyRoomSans';
  // Canvas pixels per CSS pixel (the page's head caps the screen's).
  var pixelRatio = window.StudyRoomPixelRatio;
  var params = new URLSearchParams(window.location.search);
  var canvas = document.getElementById('canvas');
  var ctx = canvas.getContext('2d', { alpha: false });
  var measure = document.createElement('canvas').getContext('2d');

  // ---- sprites: decoded by the browser, rasterised once per size and kept
  // id -> {name, svg, img, ready, broken, sizes: {"w x h": canvas or bitmap}}; img is made
  // when a size is needed that the picture store does not have.
  var sprites = {};
  var texts = {};        // id -> canvas of white text
  var skips = {};        // font -> its line skip (lineSkip)
  var tints = new Map(); // picture canvas -> {key: canvas}
  // The pictures drawn from their SVG for the first screen, for the picture store.
  var firstDrawn = [];
  // Settles once the first picture is out, for what waits for it.
  var firstPictureOut = null;
  var firstPictureShown = new Promise(function (resolve) { firstPictureOut = resolve; });
  // What the last frame that could not be shown waited for (promises): until the first
  // picture, the game's frames wait for them instead of trying again each frame, which would
  // keep this thread too busy to take them in.
  var holdUps = [];
  // A first frame waits no longer than this for what it is missing before it tries again.
  var HOLD_MOST_MS = 1000;
  function holdFor(promise) {
    if (page.firstFrameMs === null && holdUps.indexOf(promise) < 0) holdUps.push(promise);
  }

  // The picture at w x h: made before, kept from the last visit, or drawn from the SVG (which
  // must be decoded); null while it cannot be had yet.
  function rasterOf(sprite, w, h) {
    var key = w + 'x' + h;
    var r = sprite.sizes[key];
    if (r) return r;
    r = pictures && pictures.get(sprite.name, w, h);
    if (!r) {
      r = sprite.guessed[key] || (sprite.ready ? rasterised(sprite, w, h) : null);
      if (!r) return null;
      page.rasterisations++;
      if (page.firstFrameMs === null) firstDrawn.push({ name: sprite.name, w: w, h: h, canvas: r });
    }
    sprite.guessed = {};
    sprite.sizes[key] = r;
    return r;
  }

  function rasterised(sprite, w, h) {
    var r = document.createElement('canvas');
    r.width = w;
    r.height = h;
    r.getContext('2d').drawImage(sprite.img, 0, 0, w, h);
    return r;
  }

  // A first visit's first pictures are made while the wasm still arrives (this thread is idle
  // then, and the first frame is not): at the size most of them are drawn at, their SVG's own
  // size on the game's 16:9 screen fitted to the canvas, in single precision as the game
  // reckons it (platform/common/view_mapping.h). A guess the first frame does not ask for
  // was only a picture made for nothing.
  var guesses = [];
  function guessAhead(sprite) {
    guesses.push(sprite);
    if (guesses.length === 1) setTimeout(nextGuess, 0);
  }
  function nextGuess() {
    var sprite = guesses.shift();
    if (!sprite || got.wasm !== undefined || page.firstFrameMs !== null) {
      guesses = [];
      return;
    }
    if (sprite.ready && sprite.img.naturalWidth > 0 && sprite.img.naturalHeight > 0) {
      var f = Math.fround;
      var size = page.canvasSize();
      var fit = Math.min(f((size >> 16) / 1920), f((size & 0xffff) / 1080));
      var sx = f(f(1920 * fit) / 1920), sy = f(f(1080 * fit) / 1080);
      var w = Math.max(1, Math.round(f(sprite.img.naturalWidth * sx)));
      var h = Math.max(1, Math.round(f(sprite.img.naturalHeight * sy)));
      var r = rasterised(sprite, w, h);
      // Drawn now, not when the first frame first uses it.
      r.getContext('2d').getImageData(0, 0, 1, 1);
      sprite.guessed[w + 'x' + h] = r;
    }
    if (guesses.length) setTimeout(nextGuess, 0);
  }

  // Whether the picture at w x h can be drawn now; starts what it waits for.
  function rasterReady(sprite, w, h) {
    if (sprite.sizes[w + 'x' + h] || sprite.broken) return true;
    if (pictures && pictures.get(sprite.name, w, h)) return true;
    if (pictures && pictures.waiting(sprite.name, w, h)) {
      holdFor(pictures.decoded(sprite.name, w, h));
      return false;
    }
    if (!sprite.img) decode(sprite);
    if (!sprite.ready) holdFor(sprite.decoded);
    return sprite.ready;
  }

  // A picture multiplied by a colour, as the desktop's colour modulation does; kept per colour.
  function tinted(pic, r, g, b) {
    if (r >= 1 && g >= 1 && b >= 1) return pic;
    var key = Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255);
    var byColour = tints.get(pic);
    if (!byColour) {
      byColour = {};
      tints.set(pic, byColour);
    }
    var t = byColour[key];
    if (!t) {
      t = document.createElement('canvas');
      t.width = pic.width;
      t.height = pic.height;
      var c = t.getContext('2d');
      c.drawImage(pic, 0, 0);
      c.globalCompositeOperation = 'multiply';
      c.fillStyle = 'rgb(' + key + ')';
      c.fillRect(0, 0, t.width, t.height);
      c.globalCompositeOperation = 'destination-in';
      c.drawImage(pic, 0, 0);
      byColour[key] = t;
    }
    return t;
  }

  // A sprite from its SVG's bytes; the browser decodes it when it is first needed at a size the
  // picture store does not have (most of a repeat visit's never are).
  function spriteOf(name, svg) {
    return { name: name, svg: svg, img: null, ready: false, broken: false, sizes: {},
      guessed: {} };
  }

  function decode(s) {
    s.img = new Image();
    var url = URL.createObjectURL(new Blob([s.svg], { type: 'image/svg+xml' }));
    s.svg = null;
    s.decoded = new Promise(function (resolve) {
      s.img.onload = function () {
        s.ready = true;
        URL.revokeObjectURL(url);
        resolve();
      };
      s.img.onerror = function () {
        s.broken = true;
        URL.revokeObjectURL(url);
        console.warn('studyroom: the browser cannot draw the sprite ' + s.name);
        resolve();
      };
    });
    s.img.src = url;
  }
  // Pictures of the first scene, made from the data as soon as it arrives: name -> sprite.
  var ahead = {};
  // The first screen's pictures kept from the last visit (picture_store.js), opened as the
  // page starts loading.
  var pictures = null;
  // What is kept of the first screen waits this long after it, out of the first touches' way.
  var KEEP_AFTER_MS = 3000;

  // ---- the frame list: command sizes by operation, and the last list drawn
  var HEADER = 9;
  var SIZES = [1, 9, 11, 10];
  var last = null;

  function bounds(list, i) {
    return { x: list[i + (list[i] === 1 ? 1 : 2)], y: list[i + (list[i] === 1 ? 2 : 3)],
      w: list[i + (list[i] === 1 ? 3 : 4)], h: list[i + (list[i] === 1 ? 4 : 5)] };
  }

  function meets(list, i, band) {
    var b = bounds(list, i);
    return b.x < band.x + band.w && b.x + b.w > band.x && b.y < band.y + band.h &&
      b.y + b.h > band.y;
  }

  // The rectangle (on whole pixels) that covers every command that differs from the last list,
  // where it was and where it is; the whole canvas when the two cannot be matched; null when
  // nothing changed.
  function changedBand(list) {
    var whole = { x: 0, y: 0, w: list[0], h: list[1] };
    if (!last || last.length !== list.length) return whole;
    for (var h = 0; h < HEADER; h++) if (last[h] !== list[h]) return whole;
    var x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    function add(b) {
      if (b.x < x0) x0 = b.x;
      if (b.y < y0) y0 = b.y;
      if (b.x + b.w > x1) x1 = b.x + b.w;
      if (b.y + b.h > y1) y1 = b.y + b.h;
    }
    for (var i = HEADER; i < list.length; i += SIZES[list[i]]) {
      if (last[i] !== list[i]) return whole;
      var size = SIZES[list[i]];
      for (var k = 1; k < size; k++) {
        if (last[i + k] !== list[i + k]) {
          add(bounds(last, i));
          add(bounds(list, i));
          break;
        }
      }
    }
    if (x0 === Infinity) return null;
    x0 = Math.max(0, Math.floor(x0));
    y0 = Math.max(0, Math.floor(y0));
    x1 = Math.min(list[0], Math.ceil(x1));
    y1 = Math.min(list[1], Math.ceil(y1));
    if (x1 <= x0 || y1 <= y0) return null;
    return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
  }

  function drawCommand(g, list, i) {
    var kind = list[i];
    if (kind === 1) {
      g.globalAlpha = list[i + 8];
      g.fillStyle = 'rgb(' + Math.round(list[i + 5] * 255) + ',' +
        Math.round(list[i + 6] * 255) + ',' + Math.round(list[i + 7] * 255) + ')';
      g.fillRect(list[i + 1], list[i + 2], list[i + 3], list[i + 4]);
    } else if (kind === 2) {
      var sp = sprites[list[i + 1]];
      var w = list[i + 4], h = list[i + 5], fill = list[i + 6];
      var raster = sp && rasterOf(sp, w, h);
      if (!raster) return;
      var pic = tinted(raster, list[i + 7], list[i + 8], list[i + 9]);
      g.globalAlpha = list[i + 10];
      if (fill < 1) {
        // A gauge shows the left part of its picture, cut where the value lies.
        var cut = Math.round(w * fill);
        if (cut > 0) g.drawImage(pic, 0, 0, cut, h, list[i + 2], list[i + 3], cut, h);
      } else {
        g.drawImage(pic, list[i + 2], list[i + 3]);
      }
    } else {
      var t = texts[list[i + 1]];
      if (!t) return;
      g.globalAlpha = list[i + 9];
      g.drawImage(tinted(t, list[i + 6], list[i + 7], list[i + 8]), list[i + 2], list[i + 3]);
    }
  }

  // The texts of a frame smaller than a phone player can read (CSS pixels), for the test that
  // keeps every text large enough on a small phone.
  function smallTexts(list, least) {
    var small = [];
    var dpr = pixelRatio();
    for (var i = HEADER; i < list.length; i += SIZES[list[i]]) {
      if (list[i] !== 3) continue;
      var t = texts[list[i + 1]];
      if (t && t.studyroomPx / dpr < least) small.push({ px: t.studyroomPx / dpr, text: t.studyroomText });
    }
    return small;
  }

  // The texts a list of commands shows (from: where its commands start).
  function shownTexts(list, from) {
    var out = [];
    for (var i = from; i < list.length; i += SIZES[list[i]]) {
      var t = list[i] === 3 && texts[list[i + 1]];
      if (t) out.push(t.studyroomText);
    }
    return out;
  }

  // Whether the fonts in hand draw every character of the text: the Latin part always is (the
  // module starts after it), the rest once it has arrived.
  var firstSpans = null;
  function fontsCover(text) {
    if (restReady) return true;
    if (!firstSpans) {
      firstSpans = files.fontRanges.first.split(',').map(function (span) {
        var m = /U\+([0-9A-F]+)-([0-9A-F]+)/i.exec(span);
        return [parseInt(m[1], 16), parseInt(m[2], 16)];
      });
    }
    for (var i = 0; i < text.length; i++) {
      var c = text.codePointAt(i);
      if (c > 0xffff) i++;
      var inFirst = false;
      for (var k = 0; k < firstSpans.length && !inFirst; k++)
        inFirst = c >= firstSpans[k][0] && c <= firstSpans[k][1];
      if (!inFirst) return false;
    }
    return true;
  }

  // ---- layers: what only blinks or bobs along a loop (loop_layers.cpp), drawn once on a
  // canvas of its own over the game's and moved by the browser's compositor, frame by frame
  // as the game would draw it, so that nothing is drawn while nothing else changes.
  var layerBox = document.createElement('div');
  layerBox.id = 'layers';
  canvas.insertAdjacentElement('afterend', layerBox);
  var layers = {};  // id -> {el, anim}
  var viewBox = '';

  // The layers are clipped to the game's viewport, as the canvas's commands are.
  function placeLayerBox(list) {
    // (list: a frame list's header, or the four numbers of its viewport from index 2 on)
    var dpr = pixelRatio();
    var key = list[2] + ',' + list[3] + ',' + list[4] + ',' + list[5] + ',' + dpr;
    if (key === viewBox) return;
    viewBox = key;
    layerBox.style.left = list[2] / dpr + 'px';
    layerBox.style.top = list[3] / dpr + 'px';
    layerBox.style.width = list[4] / dpr + 'px';
    layerBox.style.height = list[5] / dpr + 'px';
  }

  // Whether every picture of the commands can be drawn now; starts what they wait for (all
  // of them at once).
  function commandsReady(list, from) {
    var ready = true;
    for (var i = from; i < list.length; i += SIZES[list[i]]) {
      if (list[i] !== 2) continue;
      var s = sprites[list[i + 1]];
      if (s && !rasterReady(s, list[i + 4], list[i + 5])) ready = false;
    }
    return ready;
  }

  function fontOf(px, bold) {
    return (bold ? 'bold ' : '') + px + 'px ' + FONT;
  }

  // ---- sound
  // The context is made at the first touch, as browsers require; clips made before it wait as
  // buffers of their own, which need no context.
  var AudioCtx = window.AudioContext || window.webkitAudioContext;
  var audio = null;
  var masterGain = null;
  var masterVolume = 1;
  var clips = {};   // id -> AudioBuffer
  var voices = {};  // source -> [{node, gain, own}]
  var waiting = {};  // source -> {clip, volume}: loops asked for before the first touch
  var unlocked = false;
  var wantFull = false;

  function stopVoices(source, ownOnly) {
    var list = voices[source];
    if (!list) return;
    var kept = [];
    for (var i = 0; i < list.length; i++) {
      var v = list[i];
      if (ownOnly && !v.own) {
        kept.push(v);
        continue;
      }
      try { v.node.stop(); } catch (e) { /* already over */ }
      v.node.disconnect();
    }
    voices[source] = kept;
  }

  // The first touch (or click, or key) lets the browser start sound; a full screen the game
  // asked for is granted then too.
  function firstGesture(e) {
    if (AudioCtx && !unlocked) {
      unlocked = true;
      try {
        audio = new AudioCtx();
        masterGain = audio.createGain();
        masterGain.gain.value = masterVolume;
        masterGain.connect(audio.destination);
        audio.resume();
        for (var source in waiting) page.play(+source, waiting[source].clip, waiting[source].volume, 1, 0);
        waiting = {};
      } catch (err) {
        audio = null;
        console.warn('studyroom: no sound: ' + err);
      }
    }
    if (wantFull && e.type === 'touchstart' && !document.fullscreenElement &&
        document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
    }
  }
  ['touchstart', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, firstGesture, { capture: true, passive: true });
  });

  // Safari zooms on a pinch whatever the page's viewport says, unless the gesture is refused.
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });

  // Sound stops while the day waits: the page hidden (another tab, the phone locked) or the
  // phone held upright.
  // The frames stop too (the module says so through sleeping()) and start again here.
  var asleep = false;
  var dozeTimer = null;
  function followPlaying() {
    // A doze ends with a new size or a hidden page, which the next frame looks at.
    if (dozeTimer !== null) {
      page.cancelDoze();
      Module._studyroom_wake();
    }
    if (asleep && page.playing()) {
      asleep = false;
      for (var id in layers) layers[id].anim.play();
      Module._studyroom_wake();
    }
    if (!audio || !unlocked) return;
    if (page.playing()) audio.resume(); else audio.suspend();
  }
  document.addEventListener('visibilitychange', followPlaying);
  window.addEventListener('resize', followPlaying);

  // The back gesture (or button) of a phone is the game's Escape, where a Back button exists;
  // the page keeps one history entry of its own so that the gesture does not leave it.
  if (window.history && history.pushState) {
    history.pushState({ studyroom: true }, '');
    window.addEventListener('popstate', function () {
      history.pushState({ studyroom: true }, '');
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
  }

  // ---- storage, with a stand-in for the page's life where the browser refuses it
  var storage = null;
  try {
    storage = window.localStorage;
    var probe = 'studyroom.probe';
    storage.setItem(probe, '1');
    storage.removeItem(probe);
  } catch (e) {
    storage = null;
  }
  var standIn = {};

  // ---- notices of the page's own, in the page's language, over the game's bottom edge
  var NOTICES = {
    // The game itself says so when the browser keeps nothing from the start; this is for a
    // browser that stops taking writes while the game runs (full, or refused later).
    storage: ['이 브라우저가 더 이상 저장하지 않아 진행 상황이 저장되지 않습니다.',
      'This browser no longer stores the game: progress is not being saved.'],
    update: ['새 버전이 준비되었습니다.', 'A new version is ready.'],
  };
  var told = {};
  function noticeLine(words) {
    var line = document.createElement('div');
    line.className = 'line';
    line.textContent = words[document.documentElement.lang === 'ko' ? 0 : 1];
    document.getElementById('notice').appendChild(line);
    return line;
  }
  function tell(what, action) {
    if (told[what]) return;
    told[what] = true;
    var line = noticeLine(NOTICES[what]);
    if (action) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = document.documentElement.lang === 'ko' ? '새로 고침' : 'Reload';
      b.addEventListener('click', action);
      line.appendChild(b);
    }
  }

  // The service worker keeps the page for offline play; registered once the game runs, so
  // that its downloads never compete with the first load. A newer version found later waits
  // until the player takes it.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || params.has('nosw')) return;
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      function offer(worker) {
        if (!worker || !navigator.serviceWorker.controller) return;
        var ready = function () {
          tell('update', function () { worker.postMessage('take-over'); });
        };
        if (worker.state === 'installed') ready();
        else worker.addEventListener('statechange', function () {
          if (worker.state === 'installed') ready();
        });
      }
      offer(reg.waiting);
      reg.addEventListener('updatefound', function () { offer(reg.installing); });
    }, function (e) {
      console.info('studyroom: no offline play: ' + e);
    });
    var reloading = false;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (reloading || !told.update) return;
      reloading = true;
      window.location.reload();
    });
  }

  // The manifest and the icons, named once the game runs: the browser fetches them, and parses
  // the SVG icon on this thread, as soon as the page names them, and neither a tab's icon nor
  // the install check is any use before the first picture. Also when the load fails
  // (showFailure): a page that says so still has its icon.
  var linked = false;
  function linkLater() {
    if (linked) return;
    linked = true;
    var standIn = document.querySelector('link[rel="icon"]');
    if (standIn) standIn.remove();
    (files.links || []).forEach(function (l) {
      var link = document.createElement('link');
      link.rel = l.rel;
      link.href = l.href;
      if (l.type) link.type = l.type;
      document.head.appendChild(link);
    });
  }

  // The failure and its retry button, in the page's language.
  function showFailure() {
    document.body.classList.add('failed');
    linkLater();
  }

  function portrait() {
    return window.innerHeight > window.innerWidth;
  }

  var page = {
    rasterisations: 0,
    firstFrameMs: null,
    firstFrame: null,
    picturesKept: false,  // what the first screen drew is kept (or there was nothing to keep)
    pictures: 0,
    steps: 0,
    draws: 0,
    dozes: 0,
    holds: 0,

    pixelRatio: pixelRatio,
    // The canvas's size in its own pixels, as the page gives it to the game (w << 16 | h).
    canvasSize: function () {
      var dpr = pixelRatio();
      var w = Math.max(1, Math.min(4096, Math.round(window.innerWidth * dpr)));
      var h = Math.max(1, Math.min(4096, Math.round(window.innerHeight * dpr)));
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      return (w << 16) | h;
    },
    playing: function () {
      return !portrait() && !document.hidden;
    },
    sleeping: function () {
      asleep = true;
      // The layers' loops wait with the day (the game sets them going again, in step, on waking).
      for (var id in layers) layers[id].anim.pause();
      followPlaying();
    },
    // Before the first picture (before a frame, and after one that could not be shown): 1 when
    // the page wakes the frames (studyroom_wake) once what the first picture needs is in (the
    // pictures kept from the last visit, still decoding; what the last frame missed), 0 when it
    // knows of nothing to wait for (the frames go on).
    holdFirst: function () {
      var waits = holdUps;
      holdUps = [];
      if (pictures && pictures.busy()) waits.push(pictures.allDecoded());
      if (!waits.length) return 0;
      var woken = false;
      var wake = function () {
        if (woken) return;
        woken = true;
        Module._studyroom_wake();
      };
      Promise.all(waits).then(wake, wake);
      setTimeout(wake, HOLD_MOST_MS);
      page.holds++;
      return 1;
    },
    fastSteps: function () {
      var n = parseInt(params.get('fast') || '0', 10);
      return n > 0 ? Math.min(n, 600) : 0;
    },

    // The picture of this name taken from the data as it arrived (and decoded since, or on its
    // way), under the module's number for it: true when there is one.
    adoptSprite: function (id, name) {
      var s = ahead[name];
      if (!s) return false;
      delete ahead[name];
      sprites[id] = s;
      return true;
    },
    addSprite: function (id, name, svg) {
      sprites[id] = spriteOf(name, svg);
    },
    dropSizes: function () {
      for (var id in sprites) sprites[id].sizes = {};
      tints = new Map();
    },

    lineWidth: function (text, px, bold) {
      measure.font = fontOf(px, bold);
      return Math.ceil(measure.measureText(text).width);
    },
    // A size's line skip is asked for by every label laid out: measured once per size (and
    // again once the Hangul faces are in, which may change the font's box).
    lineSkip: function (px, bold) {
      var key = (restReady ? 'r' : 'f') + fontOf(px, bold);
      var known = skips[key];
      if (known !== undefined) return known;
      measure.font = fontOf(px, bold);
      var m = measure.measureText('가Ag');
      var skip = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
      return skips[key] = Math.ceil(isFinite(skip) && skip > 0 ? skip : px * 1.16);
    },
    // The text's picture, w << 16 | h; 0 for an empty one, -1 while a font it needs is still
    // on its way (the module lays it out again on a later frame).
    setText: function (id, text, px, bold, align) {
      if (!fontsCover(text)) {
        wantRest();
        holdFor(restLoaded);
        return -1;
      }
      var lines = text.split('\n');
      measure.font = fontOf(px, bold);
      var m = measure.measureText('가Ag');
      var ascent = isFinite(m.fontBoundingBoxAscent) ? m.fontBoundingBoxAscent : px * 0.92;
      var skip = page.lineSkip(px, bold);
      var w = 0;
      var widths = [];
      for (var i = 0; i < lines.length; i++) {
        measure.font = fontOf(px, bold);
        var lw = Math.ceil(measure.measureText(lines[i]).width);
        widths.push(lw);
        if (lw > w) w = lw;
      }
      var h = skip * lines.length;
      if (w <= 0 || h <= 0) return 0;
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      var g = c.getContext('2d');
      g.font = fontOf(px, bold);
      g.fillStyle = '#fff';
      g.textBaseline = 'alphabetic';
      for (var j = 0; j < lines.length; j++) {
        var x = align === 0 ? 0 : (align === 2 ? w - widths[j] : (w - widths[j]) / 2);
        g.fillText(lines[j], x, j * skip + ascent);
      }
      c.studyroomPx = px;
      c.studyroomText = text;
      texts[id] = c;
      return (w << 16) | h;
    },
    dropText: function (id) {
      var c = texts[id];
      if (c) tints.delete(c);
      delete texts[id];
    },

    // The frame list of canvas_renderer.cpp: a header of 9 numbers (canvas size, viewport,
    // clear colour), then commands: fill [1, x, y, w, h, r, g, b, a], sprite [2, id, x, y, w, h,
    // fill, r, g, b, a], text [3, id, x, y, w, h, r, g, b, a]. Only the band where this list
    // differs from the last one drawn is drawn again.
    draw: function (list) {
      var n = list.length;
      // A frame waits for its sprites, so that a picture never shows half made.
      if (!commandsReady(list, HEADER)) return 0;
      placeLayerBox(list);
      var band = changedBand(list);
      if (band === null) return 1;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.save();
      ctx.beginPath();
      ctx.rect(band.x, band.y, band.w, band.h);
      ctx.clip();
      ctx.globalAlpha = 1;
      ctx.fillStyle = '#000';
      ctx.fillRect(band.x, band.y, band.w, band.h);
      var vx = list[2], vy = list[3], vw = list[4], vh = list[5];
      if (vw >= 1 && vh >= 1) {
        ctx.fillStyle = 'rgb(' + Math.round(list[6] * 255) + ',' + Math.round(list[7] * 255) +
          ',' + Math.round(list[8] * 255) + ')';
        ctx.fillRect(vx, vy, vw, vh);
        ctx.beginPath();
        ctx.rect(vx, vy, vw, vh);
        ctx.clip();
        for (var j = HEADER; j < n; j += SIZES[list[j]]) {
          if (meets(list, j, band)) drawCommand(ctx, list, j);
        }
      }
      ctx.restore();
      last = list.slice();
      page.draws++;
      // A copy: the list itself is a view of the module's memory, which the next frame's list
      // overwrites.
      page.lastList = last;
      return 1;
    },

    // A layer: its commands (as in draw, in canvas pixels) drawn once at the place they stand
    // now, then per game step an opacity (kind 1) or a move in canvas pixels (kind 2, x and y),
    // played from startMs on the page's clock, one step of stepMs each, over and over.
    layer: function (id, content, kind, keys, startMs, stepMs, view) {
      if (!commandsReady(content, 0)) return 0;
      page.dropLayer(id);
      placeLayerBox([0, 0, view[0], view[1], view[2], view[3]]);
      var dpr = pixelRatio();
      var x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      for (var i = 0; i < content.length; i += SIZES[content[i]]) {
        var b = bounds(content, i);
        x0 = Math.min(x0, Math.floor(b.x));
        y0 = Math.min(y0, Math.floor(b.y));
        x1 = Math.max(x1, Math.ceil(b.x + b.w));
        y1 = Math.max(y1, Math.ceil(b.y + b.h));
      }
      if (!(x1 > x0 && y1 > y0)) return 0;
      var el = document.createElement('canvas');
      el.className = 'layer';
      el.dataset.kind = kind;
      el.width = x1 - x0;
      el.height = y1 - y0;
      var vx = view[0], vy = view[1];
      el.style.left = (x0 - vx) / dpr + 'px';
      el.style.top = (y0 - vy) / dpr + 'px';
      el.style.width = el.width / dpr + 'px';
      el.style.height = el.height / dpr + 'px';
      var g = el.getContext('2d');
      g.translate(-x0, -y0);
      for (var j = 0; j < content.length; j += SIZES[content[j]]) drawCommand(g, content, j);
      var width = kind === 1 ? 1 : 2;
      var period = keys.length / width;
      var frames = [];
      // A step that repeats the last one's value adds no keyframe: each holds until the next,
      // and a bob moves a whole pixel only every few steps (the browser parses every keyframe
      // as the layer starts, on the first picture's way).
      var same = function (k) {
        return kind === 1 ? keys[k] === keys[k - 1]
          : keys[2 * k] === keys[2 * k - 2] && keys[2 * k + 1] === keys[2 * k - 1];
      };
      for (var k = 0; k < period; k++) {
        if (k > 0 && same(k)) continue;
        var f = kind === 1 ? { opacity: keys[k] }
          : { transform: 'translate(' + keys[2 * k] / dpr + 'px, ' + keys[2 * k + 1] / dpr + 'px)' };
        f.offset = k / period;
        f.easing = 'step-end';
        frames.push(f);
      }
      var closing = Object.assign({}, frames[0]);
      closing.offset = 1;
      frames.push(closing);
      layerBox.appendChild(el);
      var anim = el.animate(frames, { duration: period * stepMs, iterations: Infinity });
      anim.startTime = startMs;
      layers[id] = { el: el, anim: anim, texts: shownTexts(content, 0) };
      page.draws++;
      return 1;
    },
    dropLayer: function (id) {
      var l = layers[id];
      if (!l) return;
      l.anim.cancel();
      l.el.remove();
      delete layers[id];
    },

    // Nothing can change but the layers' loops until ms from now: the frames stop until then
    // (or until input, which the module answers by waking at once).
    doze: function (ms) {
      page.cancelDoze();
      page.dozes++;
      dozeTimer = setTimeout(function () {
        dozeTimer = null;
        Module._studyroom_wake();
      }, Math.max(0, ms));
    },
    cancelDoze: function () {
      if (dozeTimer !== null) clearTimeout(dozeTimer);
      dozeTimer = null;
    },

    // The language the game's labels show on this screen.
    setLang: function (korean) {
      document.documentElement.lang = korean ? 'ko' : 'en';
    },

    addClip: function (id, samples, rate, loopStart) {
      if (!AudioCtx || samples.length === 0) return;
      var buffer = new AudioBuffer({ length: samples.length, sampleRate: rate, numberOfChannels: 1 });
      var out = buffer.getChannelData(0);
      for (var i = 0; i < samples.length; i++) out[i] = samples[i] / 32768;
      buffer.studyroomLoopStart = loopStart / rate;
      clips[id] = buffer;
    },
    play: function (source, clip, volume, loop, oneShot) {
      if (!audio) {
        // Before the first touch: a source's own loop (the music) starts with the sound.
        if (!oneShot) {
          if (loop) waiting[source] = { clip: clip, volume: volume };
          else delete waiting[source];
        }
        return;
      }
      if (!oneShot) stopVoices(source, true);
      var buffer = clips[clip];
      if (!buffer) return;
      var node = audio.createBufferSource();
      node.buffer = buffer;
      if (loop) {
        node.loop = true;
        node.loopStart = buffer.studyroomLoopStart || 0;
        node.loopEnd = buffer.duration;
      }
      var gain = audio.createGain();
      gain.gain.value = volume;
      node.connect(gain);
      gain.connect(masterGain);
      var v = { node: node, gain: gain, own: !oneShot };
      (voices[source] = voices[source] || []).push(v);
      node.onended = function () {
        var list = voices[source];
        if (list) {
          var at = list.indexOf(v);
          if (at >= 0) list.splice(at, 1);
        }
        gain.disconnect();
      };
      node.start();
    },
    stop: function (source) {
      delete waiting[source];
      stopVoices(source, false);
    },
    volume: function (source, volume) {
      if (waiting[source]) waiting[source].volume = volume;
      var list = voices[source] || [];
      for (var i = 0; i < list.length; i++) list[i].gain.gain.value = volume;
    },
    master: function (volume) {
      masterVolume = volume;
      if (masterGain) masterGain.gain.value = volume;
    },

    storageOk: function () {
      return storage !== null;
    },
    storageRead: function (name) {
      if (storage) return storage.getItem(name);
      return Object.prototype.hasOwnProperty.call(standIn, name) ? standIn[name] : null;
    },
    storageWrite: function (name, text) {
      if (!storage) {
        standIn[name] = text;
        return true;
      }
      try {
        storage.setItem(name, text);
        return true;
      } catch (e) {
        tell('storage');  // full, or refused since the page started
        return false;
      }
    },

    wantFullscreen: function (on) {
      wantFull = !!on;
    },
    savePicture: function (name) {
      canvas.toBlob(function (blob) {
        if (!blob) return;
        var a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = name.split('/').pop() || 'fsd.png';
        a.click();
        setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
      });
      return true;
    },

    // ?replay=URL: the day's text, fetched before the game starts (page_replay.cpp takes it).
    fetchedReplay: null,
    say: function (korean, english) {
      noticeLine([korean, english]);
    },
    // ?record: each day recorded is offered as a file, byte for byte what the desktop writes.
    offerReplay: function (name, text) {
      var line = noticeLine(['기록한 하루: ', 'Day recorded: ']);
      var a = document.createElement('a');
      a.className = 'replay';
      a.href = URL.createObjectURL(new Blob([text], { type: 'application/octet-stream' }));
      a.download = name.split('/').pop();
      a.textContent = document.documentElement.lang === 'ko' ? '리플레이 저장' : 'Save replay';
      line.appendChild(a);
    },

    smallTexts: function (least) {
      return page.lastList ? smallTexts(page.lastList, least) : [];
    },

    failed: function () {
      console.error('studyroom: the game could not start (the lines above say why)');
      showFailure();
    },

    // The running game, for the browser test's questions (test_hooks.cpp).
    started: function (pagePointer) {
      performance.mark('studyroom:started');
      function askText(hook, path) {
        var out = Module._malloc(1024);
        Module.ccall(hook, null, ['number', 'string', 'number', 'number'],
          [pagePointer, path, out, 1024]);
        var text = Module.UTF8ToString(out);
        Module._free(out);
        return text;
      }
      page.test = {
        rect: function (path) {
          var out = Module._malloc(16);
          var ok = Module.ccall('studyroom_test_rect', 'number', ['number', 'string', 'number'],
            [pagePointer, path, out]);
          var r = ok ? Array.prototype.slice.call(HEAPF32.subarray(out >> 2, (out >> 2) + 4))
            : null;
          Module._free(out);
          return r && { x: r[0], y: r[1], w: r[2], h: r[3] };
        },
        look: function (path) {
          return askText('studyroom_test_look', path);
        },
        text: function (path) {
          return askText('studyroom_test_text', path);
        },
        scene: function () {
          return askText('studyroom_test_scene', '');
        },
        prefInt: function (key, absent) {
          return Module.ccall('studyroom_test_pref_int', 'number', ['number', 'string', 'number'],
            [pagePointer, key, absent]);
        },
        prefFloat: function (key, absent) {
          return Module.ccall('studyroom_test_pref_float', 'number', ['number', 'string', 'number'],
            [pagePointer, key, absent]);
        },
        load: function (scene) {
          Module.ccall('studyroom_test_load', null, ['number', 'string'], [pagePointer, scene]);
        },
        set: function (className, field, value) {
          return Module.ccall('studyroom_test_set', 'number', ['number', 'string', 'string', 'number'],
            [pagePointer, className, field, value]) === 1;
        },
        time: function () {
          return Module.ccall('studyroom_test_time', 'number', ['number'], [pagePointer]);
        },
        servicesIdle: function () {
          return Module.ccall('studyroom_test_services_idle', 'number', ['number'], [pagePointer]) === 1;
        },
        playback: function () {
          return ['none', 'playing', 'paused', 'matched', 'differs'][
            Module.ccall('studyroom_test_playback', 'number', ['number'], [pagePointer])];
        },
        wake: function () {
          Module.ccall('studyroom_test_wake', null, ['number'], [pagePointer]);
        },
        alpha: function (path) {
          return Module.ccall('studyroom_test_alpha', 'number', ['number', 'string'], [pagePointer, path]);
        },
      };
    },

    frameShown: function (steps) {
      page.pictures++;
      if (steps < 0) return;
      page.steps += steps;
      if (page.firstFrameMs === null) {
        page.firstFrameMs = performance.now();
        // What the first picture showed, for the test that it is of a started scene.
        var list = page.lastList;
        var shown = list ? shownTexts(list, HEADER) : [];
        for (var id in layers) shown = shown.concat(layers[id].texts);
        page.firstFrame = list ? { view: [list[2], list[3], list[4], list[5]], texts: shown,
          drawnFromSvg: page.rasterisations } : null;
        document.body.classList.add('started');
        // The guesses the first frame did not take are of no further use.
        guesses = [];
        for (var sid in sprites) sprites[sid].guessed = {};
        for (var name in ahead) ahead[name].guessed = {};
        registerWorker();
        linkLater();
        setTimeout(wantRest, 0);
        firstPictureOut();
        var drawn = firstDrawn;
        firstDrawn = [];
        if (pictures && drawn.length) {
          setTimeout(function () {
            pictures.keep(drawn).then(function () { page.picturesKept = true; });
          }, KEEP_AFTER_MS);
        } else {
          page.picturesKept = true;
        }
      }
    },
  };
  window.StudyRoomPage = page;

  // ---- loading
  // What the first frame always needs is fetched at once, in parallel, from the first moment:
  // the module's code, its wasm (compiled while it streams in), its data and the Latin part of
  // both fonts. The rest of the fonts (Hangul) follows the wasm, so the two never share the
  // network: a first screen in English does not wait for it, one in Korean does. The bar shows
  // the bytes received of the known total; a failed or stalled fetch shows the failure with a
  // button that fetches again what is missing.
  var files = JSON.parse(document.getElementById('studyroom-files').textContent);
  var ROLES = ['module', 'wasm', 'data', 'font', 'fontBold', 'fontRest', 'fontBoldRest'];
  var LATE = ['fontRest', 'fontBoldRest'];
  // From the network they follow the others at once, so that a Korean first screen has them
  // soon. On a visit the worker answers, with the page in English, they are fetched only once
  // a text or the first picture wants them (wantRest): from its copy they come at once, and
  // fetched before, they would only be more turns of the busy thread before the first picture.
  var restCalled = null;
  var restFetchable = window.StudyRoomAnswered && document.documentElement.lang !== 'ko'
    ? new Promise(function (resolve) { restCalled = resolve; }) : Promise.resolve();
  // A fetch that receives nothing for this long has lost its network.
  var STALL_MS = 15000;
  var got = {};      // role -> what has arrived whole
  var pending = {};  // role -> bytes received so far of a fetch under way
  var loading = false;
  var bar = document.getElementById('progress');
  var barShown = -1;
  // A load that is over sooner shows no bar (the page's head says when): from the service
  // worker's copy the bytes arrive within a few frames, and each step of the bar would cost the
  // busy thread a frame of its own.
  var BAR_AFTER_MS = window.StudyRoomLoadingAfterMs;
  setTimeout(function () { showProgress(); }, BAR_AFTER_MS);

  function showProgress() {
    if (performance.now() < BAR_AFTER_MS) return;
    var total = 0, have = 0;
    ROLES.forEach(function (role) {
      total += files[role].size;
      if (got[role] !== undefined) have += files[role].size;
      else have += Math.min(pending[role] || 0, files[role].size);
    });
    var shown = total ? Math.round(have / total * 1000) / 1000 : 0;
    if (shown === barShown) return;
    barShown = shown;
    bar.style.transform = 'scaleX(' + shown + ')';
  }

  // Reads a body whole, counting what arrives and giving up when nothing arrives for too long;
  // keep false only counts it.
  function counted(role, body, abort, keep) {
    var stall = setTimeout(abort, STALL_MS);
    var reader = body.getReader();
    var parts = [];
    var size = 0;
    function whole() {
      if (!keep) return null;
      var out = new Uint8Array(size);
      var at = 0;
      parts.forEach(function (p) {
        out.set(p, at);
        at += p.byteLength;
      });
      return out.buffer;
    }
    function next() {
      return reader.read().then(function (part) {
        clearTimeout(stall);
        if (part.done) return whole();
        stall = setTimeout(abort, STALL_MS);
        if (keep) parts.push(part.value);
        size += part.value.byteLength;
        pending[role] = size;
        showProgress();
        return next();
      }, function (e) {
        clearTimeout(stall);
        throw e;
      });
    }
    return next();
  }

  // The wasm goes to the compiler as it streams in, as the response itself: V8 then keeps the
  // compiled code beside the response (in the worker's cache on a later visit) and starts
  // from it next time. A copy of the stream is only counted. A server that does not say
  // application/wasm gets the bytes compiled once they are all in.
  function compiled(role, response, abort) {
    if (/^application\/wasm\b/.test(response.headers.get('Content-Type') || '')) {
      var count = counted(role, response.clone().body, abort, false);
      return Promise.all([WebAssembly.compileStreaming(response), count])
        .then(function (both) { return both[0]; });
    }
    return counted(role, response.body, abort, true).then(function (bytes) {
      return WebAssembly.compile(bytes);
    });
  }

  // The module's code is fetched by the browser as a script (the page's preload hint), so that
  // it runs from its own address: V8 keeps its compiled code beside the worker's copy and a
  // later visit skips compiling it. Its bytes come whole.
  function preloadScript(role) {
    return new Promise(function (resolve, reject) {
      var link = document.createElement('link');
      link.rel = 'preload';
      link.as = 'script';
      link.href = files[role].url;
      link.onload = function () { resolve(true); };
      link.onerror = function () { reject(new Error(files[role].url + ': not loaded')); };
      document.head.appendChild(link);
    });
  }

  function fetchRole(role) {
    if (role === 'module') {
      return preloadScript(role).then(function (value) {
        got[role] = value;
        performance.mark('studyroom:' + role);
        showProgress();
      });
    }
    var control = new AbortController();
    var abort = function () { control.abort(); };
    var first = setTimeout(abort, STALL_MS);
    pending[role] = 0;
    return fetch(files[role].url, { signal: control.signal }).then(function (response) {
      clearTimeout(first);
      if (!response.ok) throw new Error(files[role].url + ': ' + response.status);
      if (role === 'wasm') return compiled(role, response, abort);
      return counted(role, response.body, abort, true);
    }).then(function (value) {
      got[role] = value;
      performance.mark('studyroom:' + role);
      if (role === 'data') decodeAhead(value);
      showProgress();
    }, function (e) {
      clearTimeout(first);
      pending[role] = 0;
      throw new Error(files[role].url + ': ' + (e && e.message ? e.message : e));
    });
  }

  // The scene the game opens on, as its flags pick it (read by the picture store, in the
  // page's head).
  function firstScene() {
    return window.StudyRoomPictures ? StudyRoomPictures.firstScene : 'Main';
  }

  // The first scene's pictures are decoded from the data as soon as it is in: the browser
  // parses an SVG on this thread, which is idle while the wasm still arrives. Not where the
  // picture store keeps this first screen: it has every picture the screen showed, and the
  // scene's others (the logo of the other language) are not needed yet.
  function decodeAhead(data) {
    var made = (files.pictures[firstScene()] || []).map(function (p) {
      return ahead[p[0]] = ahead[p[0]] || spriteOf(p[0], new Uint8Array(data, p[1], p[2] - p[1]));
    });
    if (pictures && pictures.any()) return;
    // The canvas's own pixels are made now too (the first draw on it makes them).
    page.canvasSize();
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, 1, 1);
    made.forEach(function (s) {
      if (!s.img) decode(s);
      s.decoded.then(function () { guessAhead(s); });
    });
  }

  if (window.StudyRoomPictures) pictures = StudyRoomPictures.store;

  // The module's code starts as soon as it, the data and the fonts are in (they are smaller);
  // it waits for the wasm, which arrives last, in instantiateWasm below.
  var moduleStarted = false;
  var moduleAborted = false;
  var wasmWaiters = [];

  function arrived() {
    if (got.wasm !== undefined) {
      wasmWaiters.forEach(function (w) { w(got.wasm); });
      wasmWaiters = [];
    }
    if (restWanted) wantRest();
    if (!moduleStarted && ['module', 'data', 'font', 'fontBold'].every(function (r) {
      return got[r] !== undefined;
    })) startModule();
  }

  function loadAll() {
    if (loading) return;
    loading = true;
    document.body.classList.remove('failed');
    showProgress();
    var missing = ROLES.filter(function (role) { return got[role] === undefined; });
    var late = function (role) { return LATE.indexOf(role) >= 0; };
    // Each fetch settles on its own, so one failure does not throw away the others' bytes.
    var settle = function (role) {
      return fetchRole(role).then(function () {
        arrived();
        return null;
      }, function (e) { return e; });
    };
    Promise.all(missing.filter(function (r) { return !late(r); }).map(settle))
      .then(function (first) {
        // A failed load says so at once, not once the rest is wanted.
        var failed = first.some(function (e) { return e; });
        return (failed ? Promise.resolve() : restFetchable).then(function () {
          return Promise.all(missing.filter(late).map(settle));
        }).then(function (rest) {
          return first.concat(rest);
        });
      }).then(function (errors) {
      loading = false;
      errors = errors.filter(function (e) { return e; });
      if (errors.length) {
        errors.forEach(function (e) { console.warn('studyroom: could not load ' + e.message); });
        showFailure();
      }
    });
  }
  // A fetch that failed is fetched again; a module that stopped needs a new page.
  document.getElementById('retry').addEventListener('click', function () {
    if (moduleAborted) window.location.reload();
    else loadAll();
  });

  // The online game service: the one the address names, else this page's own origin when the
  // page is served by studyroom-server (it answers /healthz beside the page), else none. The
  // first visit asks at once; a visit after it starts with the last visit's answer (so that it
  // never waits for the network, and a game started offline still queues its reports) and asks
  // again for the next one once its first picture is out, not among the loads before it.
  function findService() {
    var named = params.get('service');
    if (named !== null) return Promise.resolve(named);
    if (!/^https?:$/.test(window.location.protocol)) return Promise.resolve(null);
    var base = new URL('.', window.location.href).href.replace(/\/$/, '');
    var slot = 'studyroom-page:service:' + base;
    var ask = function () {
      return fetch('healthz', { cache: 'no-store' })
        .then(function (r) { return r.ok ? base : null; }, function () { return undefined; })
        .then(function (url) {
          // A failed question (no network) leaves the last answer as it was.
          if (url !== undefined && storage) {
            try { storage.setItem(slot, url === null ? '' : url); } catch (e) { /* full */ }
          }
          return url === undefined ? null : url;
        });
    };
    var last = storage ? storage.getItem(slot) : null;
    if (last === null) return ask();
    // In a task of its own, after the first picture's.
    firstPictureShown.then(function () { setTimeout(ask, 0); });
    return Promise.resolve(last === '' ? null : last);
  }
  var service = findService();

  // The Hangul part of the fonts, once it is in; texts that need it wait for it (fontsCover).
  // The browser decodes a face on this thread, so they are made only once a text needs them or
  // the first picture is out: an English first screen never waits for them.
  var restWanted = false;
  function wantRest() {
    restWanted = true;
    if (restCalled) restCalled();
    if (!restFaces && got.fontRest !== undefined && got.fontBoldRest !== undefined) addRestFaces();
  }
  var restFaces = null;
  var restReady = false;
  var restIn = null;
  var restLoaded = new Promise(function (resolve) { restIn = resolve; });
  function addRestFaces() {
    var range = files.fontRanges.rest;
    restFaces = [new FontFace(FONT, got.fontRest, { weight: '400', unicodeRange: range }),
      new FontFace(FONT, got.fontBoldRest, { weight: '700', unicodeRange: range })];
    restFaces.forEach(function (f) { document.fonts.add(f); });
    Promise.all(restFaces.map(function (f) { return f.load(); }))
      .catch(function (e) { console.warn('studyroom: the font did not load: ' + e); })
      .then(function () {
        restReady = true;
        restIn();
      });
  }

  // ?replay=URL: a day from this page's origin or the online service's, as text; null (said in
  // the page) when it cannot be had.
  var REPLAY_FAILED = ['기록을 받아 오지 못했습니다.', 'The replay could not be fetched.'];
  function fetchReplay(service) {
    var named = params.get('replay');
    if (named === null) return Promise.resolve(null);
    var url;
    try {
      url = new URL(named, window.location.href);
    } catch (e) {
      url = null;
    }
    var allowed = [window.location.origin];
    try {
      if (service) allowed.push(new URL(service).origin);
    } catch (e) { /* no service to allow */ }
    if (!url || allowed.indexOf(url.origin) < 0) {
      console.warn('studyroom: a replay is fetched only from this page\'s origin or the service\'s');
      noticeLine(REPLAY_FAILED);
      return Promise.resolve(null);
    }
    return fetch(url.href, { cache: 'no-store' }).then(function (r) {
      if (!r.ok) throw new Error('status ' + r.status);
      return r.text();
    }).catch(function (e) {
      console.warn('studyroom: the replay ' + url.href + ' could not be fetched: ' + e.message);
      noticeLine(REPLAY_FAILED);
      return null;
    });
  }

  function startModule() {
    moduleStarted = true;
    var range = files.fontRanges.first;
    var faces = [new FontFace(FONT, got.font, { weight: '400', unicodeRange: range }),
      new FontFace(FONT, got.fontBold, { weight: '700', unicodeRange: range })];
    faces.forEach(function (f) { document.fonts.add(f); });
    // The module's settings: flags from the page's address, the files fetched above, the log
    // as information (it is the developer's log, not an error), and a failure shown on the page.
    var args = [];
    ['lang', 'stage', 'seed', 'scene'].forEach(function (name) {
      var v = params.get(name);
      if (v !== null) args.push('--' + name, v);
    });
    if (params.has('record')) args.push('--record', 'studyroom-day.rep');
    window.Module = {
      arguments: args,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.info(text); },
      onRuntimeInitialized: function () { performance.mark('studyroom:runtime'); },
      onAbort: function (what) {
        moduleAborted = true;
        console.error('studyroom stopped: ' + what);
        showFailure();
      },
      locateFile: function (path) { return files.rename[path] || path; },
      instantiateWasm: function (imports, done) {
        new Promise(function (resolve) {
          wasmWaiters.push(resolve);
          arrived();
        }).then(function (compiled) {
          performance.mark('studyroom:instantiate');
          return WebAssembly.instantiate(compiled, imports).then(function (instance) {
            done(instance, compiled);
          });
        }).catch(function (e) {
          Module.onAbort('the module could not start: ' + e);
        });
        return {};
      },
      getPreloadedPackage: function () {
        var data = got.data;
        got.data = undefined;  // handed over; the module keeps its own copy
        return data;
      },
    };
    Promise.all(faces.map(function (f) { return f.load(); }))
      .catch(function (e) { console.warn('studyroom: the font did not load: ' + e); })
      .then(function () { return service; })
      .then(function (url) {
        return fetchReplay(url).then(function (text) {
          if (text !== null) {
            page.fetchedReplay = text;
            args.push('--replay', 'page');
          }
          return url;
        });
      })
      .then(function (url) {
        if (url) args.push('--service', url);
        performance.mark('studyroom:fonts');
        var s = document.createElement('script');
        s.src = files.module.url;
        s.onerror = function () { Module.onAbort('the module\'s code could not be loaded'); };
        document.body.appendChild(s);
      });
  }

  loadAll();
})();
