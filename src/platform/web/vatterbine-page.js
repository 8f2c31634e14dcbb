// The page around the game: it takes the command line from ?args=, fetches
// what the game reads (the packed data set, the music, a script or settings
// file named on the command line), keeps the saves in the browser's storage,
// draws the pictures the game hands it on the canvas, scales the canvas to the
// tab, and reports how the game ended. docs/web.md describes it.
(function () {
  'use strict';

  var canvas = document.getElementById('canvas');
  var note = document.getElementById('note');
  var message = document.getElementById('message');
  var strip = document.getElementById('strip');
  var home = '/home/web_user';
  // The folders the desktop keeps its settings and saves in, kept in
  // IndexedDB.
  var savedFolders = [home + '/.config/Tansywick', home + '/.local/share/vatterbine'];
  var workFolder = '/work';
  var errorLines = [];
  var failed = false;
  // The game's exit status, once it has ended.
  window.vatterbineExit = undefined;

  // ---- messages in the page -------------------------------------------------
  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function fail(text) {
    failed = true;
    console.error(text);
    showMessage(text);
    window.vatterbineExit = 2;
  }

  // ---- the command line -----------------------------------------------------
  // ?args= holds the desktop's command line, URL-encoded: words apart by
  // spaces; double quotes hold a word with spaces in it.
  function commandLine() {
    var query = location.search.replace(/^\?/, '');
    var raw = null;
    query.split('&').forEach(function (part) {
      var eq = part.indexOf('=');
      if (eq >= 0 && part.slice(0, eq) === 'args') raw = part.slice(eq + 1);
    });
    if (raw === null) return [];
    var text;
    try {
      text = decodeURIComponent(raw.replace(/\+/g, ' '));
    } catch (e) {
      throw new Error('the args parameter is not properly URL-encoded: ' + raw);
    }
    var words = [];
    var word = null;
    var quoted = false;
    for (var i = 0; i < text.length; ++i) {
      var c = text[i];
      if (c === '"') {
        quoted = !quoted;
        if (word === null) word = '';
      } else if (!quoted && /\s/.test(c)) {
        if (word !== null) words.push(word);
        word = null;
      } else {
        word = (word === null ? '' : word) + c;
      }
    }
    if (quoted) throw new Error('the args parameter has an unclosed quote: ' + text);
    if (word !== null) words.push(word);
    return words;
  }

  var args;
  try {
    args = commandLine();
  } catch (e) {
    args = null;
    fail('vatterbine: ' + e.message);
  }

  // ---- the canvas on the tab --------------------------------------------------
  function fit() {
    var scale = Math.min(window.innerWidth / 640, window.innerHeight / 480);
    if (!(scale > 0)) scale = 1;
    canvas.style.width = Math.floor(640 * scale) + 'px';
    canvas.style.height = Math.floor(480 * scale) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();
  canvas.focus();

  var context2d = null;
  var picture = null;
  // Rows from `first` on, as many as `bytes` hold; the rest stay as shown.
  function putPicture(bytes, width, height, first) {
    if (!context2d) context2d = canvas.getContext('2d', {alpha: false});
    if (!picture || picture.width !== width || picture.height !== height) picture = context2d.createImageData(width, height);
    picture.data.set(bytes, first * width * 4);
    context2d.putImageData(picture, 0, 0, 0, first, width, bytes.length / (width * 4));
    // For the benchmark: how many pictures, and when the first came.
    if (!Module.vattPictures) Module.vattFirstPicture = performance.now();
    Module.vattPictures = (Module.vattPictures || 0) + 1;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      if (document.exitFullscreen) document.exitFullscreen().catch(function () {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }
  // F11 is the browser's own key; here it is the game's full screen, as
  // Alt+Return is (the game asks for that one itself).
  window.addEventListener('keydown', function (e) {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullscreen();
    }
  }, true);

  // ---- sound after the first gesture ------------------------------------------
  var soundNote = '';
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function updateNote() {
    var ctx = audioContext();
    var waiting = ctx && ctx.state !== 'running' && soundNote !== '';
    note.textContent = soundNote;
    note.hidden = !waiting;
  }
  function gesture() {
    var ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume().then(updateNote, updateNote);
    canvas.focus();
  }
  ['pointerdown', 'keydown', 'touchstart'].forEach(function (type) {
    window.addEventListener(type, gesture, true);
  });

  // ---- touch: the strip of play keys -------------------------------------------
  window.addEventListener('touchstart', function () {
    strip.hidden = false;
  }, {capture: true, once: true});
  strip.addEventListener('pointerdown', function (e) {
    var action = e.target.getAttribute && e.target.getAttribute('data-action');
    if (action === null || !Module.calledRun) return;
    e.preventDefault();
    Module._vatt_web_strip_action(Number(action));
  });

  // ---- the clipboard, and files the player opens ------------------------------
  // Ctrl+V is kept from the game's own key handling, which would cancel the
  // browser's paste: the paste that follows hands its text to the game with
  // the key. What the game copies goes on the browser's clipboard.
  var openButton = document.getElementById('open');
  var fileInput = document.getElementById('file');
  var openLimit = 0;
  function pickFiles() {
    if (!openButton.hidden) fileInput.click();
  }
  window.addEventListener('keydown', function (e) {
    var letter = e.code === 'KeyV' || e.key === 'v' || e.key === 'V' ? 'v'
      : e.code === 'KeyO' || e.key === 'o' || e.key === 'O' ? 'o' : '';
    if (!(e.ctrlKey || e.metaKey) || e.altKey || letter === '') return;
    if (letter === 'v') {
      e.stopImmediatePropagation();
    } else if (!openButton.hidden) {
      e.preventDefault();
      e.stopImmediatePropagation();
      pickFiles();
    }
  }, true);
  document.addEventListener('paste', function (e) {
    if (!Module.calledRun) return;
    e.preventDefault();
    Module.vattPasted = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    Module._vatt_web_paste();
  });
  function copyText(text) {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return;
    navigator.clipboard.writeText(text).catch(function (e) {
      console.warn('vatterbine: the browser did not take the copied text: ' + e.message);
    });
  }
  // The button shows while the game offers to open files; the files chosen
  // wait, in order, for the game to take them, each cut at the game's limit
  // (it refuses a larger one by its size).
  function offerFileOpen(label, maxBytes) {
    openLimit = maxBytes;
    openButton.textContent = label;
    openButton.hidden = label === '';
  }
  openButton.addEventListener('mousedown', function (e) {
    e.preventDefault();  // the keys stay with the canvas
  });
  openButton.addEventListener('click', pickFiles);
  fileInput.addEventListener('change', function () {
    var files = Array.prototype.slice.call(fileInput.files);
    var limit = openLimit;
    fileInput.value = '';
    canvas.focus();
    files.reduce(function (done, file) {
      return done.then(function () {
        return file.slice(0, limit).arrayBuffer();
      }).then(function (buffer) {
        Module.vattOpenedFiles.push({name: file.name, bytes: new Uint8Array(buffer)});
      }, function (e) {
        console.error('vatterbine: cannot read ' + file.name + ': ' + e.message);
      });
    }, Promise.resolve());
  });

  // A stage shared as a link: index.html#stage=CODE opens it into play.
  function linkedStageCode() {
    var m = /(?:^#|&)stage=([^&]*)/.exec(location.hash);
    if (!m) return '';
    try {
      return decodeURIComponent(m[1]);
    } catch (e) {
      return m[1];
    }
  }

  // ---- saves in IndexedDB ----------------------------------------------------------
  var flushing = false;
  var flushAgain = false;
  function flush() {
    if (Module.vattStorageFailed) return;
    if (flushing) {
      flushAgain = true;
      return;
    }
    flushing = true;
    Module.FS.syncfs(false, function (err) {
      flushing = false;
      if (err) console.error('vatterbine: the saves could not be written to the browser storage: ' + err);
      if (flushAgain) {
        flushAgain = false;
        flush();
      }
    });
  }
  window.addEventListener('pagehide', flush);
  // Whether every save the game made is in the browser's storage.
  window.vatterbineSaved = function () {
    return !flushing && !flushAgain;
  };

  // ---- what the game reads ---------------------------------------------------------
  function fetchBytes(url, what) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error('cannot fetch ' + what + ' (' + url + '): HTTP ' + response.status);
      return response.arrayBuffer();
    }, function (e) {
      throw new Error('cannot fetch ' + what + ' (' + url + '): ' + e.message);
    });
  }

  function mkdirs(path) {
    var parts = path.split('/');
    var at = '';
    for (var i = 1; i < parts.length; ++i) {
      at += '/' + parts[i];
      try {
        Module.FS.mkdir(at);
      } catch (e) {
        // already there
      }
    }
  }

  function writeFile(path, bytes) {
    mkdirs(path.slice(0, path.lastIndexOf('/')));
    Module.FS.writeFile(path, bytes);
  }

  // The data set and the font: one gzip-compressed package (a length, a
  // JSON list of [path, size], the bytes).
  function loadDataPackage() {
    return fetch('vatterbine-data.gz').then(function (response) {
      if (!response.ok) throw new Error('cannot fetch the data set (vatterbine-data.gz): HTTP ' + response.status);
      var stream = response.body.pipeThrough(new DecompressionStream('gzip'));
      return new Response(stream).arrayBuffer();
    }).then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var view = new DataView(buffer);
      var headLength = view.getUint32(0, true);
      var entries = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headLength)));
      var at = 4 + headLength;
      entries.forEach(function (entry) {
        writeFile(entry[0], bytes.subarray(at, at + entry[1]));
        at += entry[1];
      });
    });
  }

  // A WAVE file of 16-bit stereo at 44100 Hz, exactly `frames` long.
  function waveFile(audio, frames) {
    var bytes = new Uint8Array(44 + frames * 4);
    var view = new DataView(bytes.buffer);
    var text = function (at, s) {
      for (var i = 0; i < 4; ++i) bytes[at + i] = s.charCodeAt(i);
    };
    text(0, 'RIFF');
    view.setUint32(4, 36 + frames * 4, true);
    text(8, 'WAVE');
    text(12, 'fmt ');
    view.setUint32(16, 16, true);
    view.setUint16(20, 1, true);
    view.setUint16(22, 2, true);
    view.setUint32(24, 44100, true);
    view.setUint32(28, 44100 * 4, true);
    view.setUint16(32, 4, true);
    view.setUint16(34, 16, true);
    text(36, 'data');
    view.setUint32(40, frames * 4, true);
    var left = audio.getChannelData(0);
    var right = audio.numberOfChannels > 1 ? audio.getChannelData(1) : left;
    var have = Math.min(frames, audio.length);
    var pcm = new Int16Array(bytes.buffer, 44, frames * 2);
    for (var i = 0; i < have; ++i) {
      var l = Math.max(-1, Math.min(1, left[i]));
      var r = Math.max(-1, Math.min(1, right[i]));
      pcm[2 * i] = l < 0 ? l * 32768 : l * 32767;
      pcm[2 * i + 1] = r < 0 ? r * 32768 : r * 32767;
    }
    return bytes;
  }

  // The music: each Ogg Vorbis tune decoded by the browser at 44100 Hz and
  // put where the game streams its WAV files from, cut to its WAV's length.
  function loadMusic() {
    return fetchBytes('music/music.json', 'the music list').then(function (buffer) {
      var tunes = JSON.parse(new TextDecoder().decode(buffer));
      var decoder = new OfflineAudioContext(2, 1, 44100);
      return Promise.all(Object.keys(tunes).map(function (name) {
        var ogg = 'music/' + name.replace(/\.wav$/, '.ogg');
        return fetchBytes(ogg, 'a tune').then(function (data) {
          return decoder.decodeAudioData(data);
        }).then(function (audio) {
          if (audio.length !== tunes[name])
            console.warn('vatterbine: ' + ogg + ' decodes to ' + audio.length + ' frames, not ' + tunes[name]);
          writeFile('/vatterbine/wav/' + name, waveFile(audio, tunes[name]));
        });
      }));
    });
  }

  // A --script or --config file named without a scheme is fetched relative to
  // the page, one with a scheme from its address; the game reads it from the
  // work folder under the same name.
  function loadNamedFiles() {
    var loads = [];
    for (var i = 0; i + 1 < args.length; ++i) {
      if (args[i] !== '--script' && args[i] !== '--config') continue;
      var name = args[i + 1];
      var url = name;
      var local = name;
      if (/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(name)) {
        local = 'fetched-' + i + '-' + name.replace(/^.*\//, '').replace(/[^A-Za-z0-9._-]/g, '_');
        args[i + 1] = local;
      } else {
        local = name.replace(/^\/+/, '');
        args[i + 1] = local;
      }
      loads.push(fetchBytes(url, args[i] === '--script' ? 'the script' : 'the settings file').then(function (path) {
        return function (bytes) {
          writeFile(workFolder + '/' + path, new Uint8Array(bytes));
        };
      }(local)));
      ++i;
    }
    return Promise.all(loads);
  }

  function mountSaves() {
    return new Promise(function (resolve) {
      savedFolders.forEach(function (folder) {
        mkdirs(folder);
      });
      try {
        savedFolders.forEach(function (folder) {
          Module.FS.mount(Module.FS.filesystems.IDBFS, {}, folder);
        });
      } catch (e) {
        Module.vattStorageFailed = true;
        resolve();
        return;
      }
      Module.FS.syncfs(true, function (err) {
        if (err) {
          console.error('vatterbine: the browser storage cannot be used: ' + err);
          Module.vattStorageFailed = true;
        }
        resolve();
      });
    });
  }

  // ---- the program -------------------------------------------------------------------
  var Module = window.Module = {
    canvas: canvas,
    noInitialRun: true,
    print: function (line) {
      console.log(line);
    },
    printErr: function (line) {
      console.error(line);
      errorLines.push(line);
    },
    // Every way the game ends (main returning, exit()) comes here, also
    // while a wait of the game's holds the runtime alive.
    quit: function (status, toThrow) {
      // main() returning because its first wait gave the page its turn is
      // no end: the game goes on after the wait.
      if (Module.vattWaiting) return;
      window.vatterbineExit = status;
      // A game that ended on an error says why in the page too.
      if (status !== 0 && errorLines.length) showMessage(errorLines.join('\n'));
      throw toThrow;
    },
    onAbort: function (what) {
      window.vatterbineExit = 134;
      showMessage('vatterbine stopped: ' + what + (errorLines.length ? '\n' + errorLines.join('\n') : ''));
    },
    preRun: [function () {
      if (failed) return;
      Module.ENV.HOME = home;
      mkdirs(workFolder);
      Module.FS.chdir(workFolder);
      Module.addRunDependency('vatterbine-files');
      Promise.all([loadDataPackage(), loadMusic(), loadNamedFiles(), mountSaves()]).then(function () {
        Module.removeRunDependency('vatterbine-files');
      }, function (e) {
        fail('vatterbine: ' + e.message);
      });
    }],
    onRuntimeInitialized: function () {
      if (failed) return;
      Module.callMain(args);
    },
    vattPutPicture: putPicture,
    vattToggleFullscreen: toggleFullscreen,
    vattSetSoundNote: function (text) {
      soundNote = text;
      updateNote();
      var ctx = audioContext();
      if (ctx && !ctx.vattWatched) {
        ctx.vattWatched = true;
        ctx.addEventListener('statechange', updateNote);
      }
    },
    vattSetStripLabels: function (labels) {
      var buttons = strip.querySelectorAll('button');
      for (var i = 0; i < buttons.length && i < labels.length; ++i) buttons[i].textContent = labels[i];
    },
    vattFlush: flush,
    vattCopy: copyText,
    vattOfferFileOpen: offerFileOpen,
    vattOpenedFiles: [],
    vattLinkedCode: linkedStageCode()
  };

  // The end of the program unwinds its stack with an exception of its own;
  // it is no error of the page.
  window.addEventListener('error', function (e) {
    if (e.error && e.error.name === 'ExitStatus') e.preventDefault();
  });
  window.addEventListener('unhandledrejection', function (e) {
    if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
  });
  // A relative path is taken from the folder the game started in, as the
  // game takes the names on its command line.
  window.vatterbineReadFile = function (path) {
    try {
      return Module.FS.readFile(path.charAt(0) === '/' ? path : workFolder + '/' + path).slice();
    } catch (e) {
      return null;
    }
  };

  if (args !== null) {
    var script = document.createElement('script');
    script.src = 'vatterbine.js';
    script.onerror = function () {
      fail('vatterbine: cannot fetch the program (vatterbine.js)');
    };
    document.body.appendChild(script);
  }
})();
