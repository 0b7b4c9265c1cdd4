// The page's side of the browser host: one element per component at its
// designed place, one interval timer per TTimer, the picture on a canvas and
// the exception report in a modal <dialog>. Every event goes straight to the
// C++ side (WebHost.cpp), which runs the form's handlers. Around the window,
// as on the desktop: full screen, Save and Copy of the picture, and the
// picture's menu.
mergeInto(LibraryManager.library, {
  $verdigrisPage: {
    place: null,       // the page's main part: the window at its scaled size (so nothing
                       // overflows), the picture's menu and full screen
    frame: null,       // the window: caption bar and client area
    client: null,      // the client area; controls sit in it in tab order
    elements: [],      // by component id
    pictures: {},      // by component id: {canvas, pixels, words}
    timers: {},        // by component id: interval handle
    modes: [],         // {button, timer}: component ids, in the buttons' order
    face: '',
    designed: [0, 0],  // the window's outer size
    scale: 1,          // the window's size on the page over its designed size
    enabled: true,
    heldFocus: null,   // where the focus was when the window went inert
    report: null,      // the one <dialog> of the exception report
    about: null,
    menu: null,
    fullScreen: null,  // {view, canvas, picture} while the picture is shown alone
    margin: 16,        // around the window at its designed size

    // Names for the components that show no caption.
    accessibleNames: {eMaxLength: 'Walk length'},
    pictureLabel: 'The picture: square cells in shades of green and red, grown by the mode that runs',

    placeElement: function (element, left, top, width, height, tabOrder) {
      element.style.left = left + 'px';
      element.style.top = top + 'px';
      element.style.width = width + 'px';
      element.style.height = height + 'px';
      // The document's order is the tab order: a control goes before the
      // first one that comes later.
      element.dataset.tabOrder = tabOrder;
      var later = null;
      for (var i = 0; i < verdigrisPage.client.children.length && !later; ++i) {
        var sibling = verdigrisPage.client.children[i];
        if (Number(sibling.dataset.tabOrder) > tabOrder) later = sibling;
      }
      verdigrisPage.client.insertBefore(element, later);
    },

    // Scales the window, margin included, to the room the browser gives the
    // page, never beyond its designed size: a phone sees all of it in either
    // orientation, a desktop sees it as designed.
    fit: function () {
      var page = verdigrisPage, room = document.documentElement;
      var width = page.designed[0] + 2 * page.margin, height = page.designed[1] + 2 * page.margin;
      page.scale = Math.min(1, room.clientWidth / width, room.clientHeight / height);
      page.place.style.width = page.designed[0] * page.scale + 'px';
      page.place.style.height = page.designed[1] * page.scale + 'px';
      page.place.style.margin = page.margin * page.scale + 'px';
      page.frame.style.transform = page.scale < 1 ? 'scale(' + page.scale + ')' : '';
      page.redrawAll();
    },

    // Puts the picture on `canvas` with a backing store of width x height,
    // each store pixel showing the picture pixel under it by nearest
    // neighbour in whole numbers (store column x shows picture column
    // floor(x * W / width)), so every browser shows the same pixels and cells
    // stay sharp blocks at any density.
    paint: function (picture, canvas, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        canvas.scaledImage = null;
      }
      var context = canvas.getContext('2d');
      var sourceWidth = picture.pixels.width, sourceHeight = picture.pixels.height;
      if (width === sourceWidth && height === sourceHeight) {
        context.putImageData(picture.pixels, 0, 0);
        return;
      }
      if (!canvas.scaledImage) {
        canvas.scaledImage = context.createImageData(width, height);
        canvas.columns = new Int32Array(width);
        for (var x = 0; x < width; ++x) canvas.columns[x] = Math.floor(x * sourceWidth / width);
      }
      var to = new Uint32Array(canvas.scaledImage.data.buffer), from = picture.words, columns = canvas.columns;
      var lastRow = -1;
      for (var y = 0; y < height; ++y) {
        var row = Math.floor(y * sourceHeight / height), start = y * width;
        if (row === lastRow) {
          to.copyWithin(start, start - width, start);
          continue;
        }
        var base = row * sourceWidth;
        for (var column = 0; column < width; ++column) to[start + column] = from[base + columns[column]];
        lastRow = row;
      }
      context.putImageData(canvas.scaledImage, 0, 0);
    },

    // The window's canvas has one store pixel per device pixel of its place
    // on the screen; full screen shows the picture by the largest whole
    // factor that fits, centred on black.
    draw: function (picture) {
      var page = verdigrisPage, ratio = window.devicePixelRatio || 1;
      var width = picture.pixels.width, height = picture.pixels.height;
      page.paint(picture, picture.canvas, Math.round(width * page.scale * ratio),
                 Math.round(height * page.scale * ratio));
      var full = page.fullScreen;
      if (!full || full.picture !== picture) return;
      var factor = Math.max(1, Math.floor(Math.min(full.view.clientWidth * ratio / width,
                                                   full.view.clientHeight * ratio / height)));
      full.canvas.style.width = width * factor / ratio + 'px';
      full.canvas.style.height = height * factor / ratio + 'px';
      page.paint(picture, full.canvas, width * factor, height * factor);
    },

    redrawAll: function () {
      for (var id in verdigrisPage.pictures) verdigrisPage.draw(verdigrisPage.pictures[id]);
    },

    // A change of density without a change of size (a move to another
    // screen, a zoom) fires no resize: this query fires once the ratio moves.
    watchDensity: function () {
      var query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      var changed = function () {
        query.removeEventListener('change', changed);
        verdigrisPage.redrawAll();
        verdigrisPage.watchDensity();
      };
      query.addEventListener('change', changed);
    },

    // A modal box with a caption, a message and OK, named by its caption and
    // text; focus goes back where it was when it closes.
    buildBox: function (kind, icon) {
      var box = document.createElement('dialog');
      box.className = 'report';
      box.setAttribute('aria-labelledby', kind + '-caption');
      box.setAttribute('aria-describedby', kind + '-message');
      box.innerHTML = '<div class="caption" id="' + kind + '-caption"></div><div class="body">' +
                      (icon ? '<div class="stop" aria-hidden="true"></div>' : '') + '<p class="message" id="' +
                      kind + '-message"></p></div><div class="buttons"><button>OK</button></div>';
      box.querySelector('button').addEventListener('click', function () { box.close(); });
      box.addEventListener('close', function () {
        if (box.returnFocus && box.returnFocus.isConnected) box.returnFocus.focus();
        box.returnFocus = null;
      });
      box.show = function (caption, text) {
        box.querySelector('.caption').textContent = caption;
        box.querySelector('.message').textContent = text;
        if (!box.open) {
          box.returnFocus = document.activeElement;
          box.showModal();
        }
        box.querySelector('button').focus();
      };
      document.body.appendChild(box);
      return box;
    },

    shownPicture: function () {
      for (var id in verdigrisPage.pictures) return verdigrisPage.pictures[id];
      return null;
    },

    // The picture as a PNG, its own size, one pixel a pixel.
    pictureBlob: function (picture) {
      var canvas = document.createElement('canvas');
      canvas.width = picture.pixels.width;
      canvas.height = picture.pixels.height;
      canvas.getContext('2d').putImageData(picture.pixels, 0, 0);
      return new Promise(function (resolve) { canvas.toBlob(resolve, 'image/png'); });
    },

    // The desktop's name for a saved picture: verdigris-YYYY-MM-DD-HHMMSS.png
    // in local time.
    fileName: function (now) {
      function two(number) { return (number < 10 ? '0' : '') + number; }
      return 'verdigris-' + now.getFullYear() + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate()) + '-' +
             two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.png';
    },

    // The picture of this moment, downloaded under the desktop's name.
    save: function () {
      var picture = verdigrisPage.shownPicture(), name = verdigrisPage.fileName(new Date());
      verdigrisPage.pictureBlob(picture).then(function (blob) {
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
      });
    },

    // Where the browser has an image clipboard and allows it (a secure
    // page, a person's key press or click); elsewhere nothing happens.
    copy: function () {
      if (!navigator.clipboard || !navigator.clipboard.write || typeof ClipboardItem !== 'function') return;
      var blob = verdigrisPage.pictureBlob(verdigrisPage.shownPicture());
      navigator.clipboard.write([new ClipboardItem({'image/png': blob})]).catch(function () {});
    },

    // The picture alone on black, in the browser's full screen where it
    // gives one (an iPhone gives it to videos only), else over the whole page.
    enterFullScreen: function () {
      var page = verdigrisPage, picture = page.shownPicture();
      if (page.fullScreen || !picture) return;
      var view = document.createElement('div');
      view.className = 'full-screen';
      view.tabIndex = -1;
      var canvas = document.createElement('canvas');
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', page.pictureLabel);
      view.appendChild(canvas);
      view.addEventListener('dblclick', page.leaveFullScreen);
      page.place.appendChild(view);
      page.fullScreen = {view: view, canvas: canvas, picture: picture, returnFocus: document.activeElement};
      page.frame.inert = true;
      view.focus();
      page.draw(picture);
      if (view.requestFullscreen) view.requestFullscreen().catch(function () {});
    },

    leaveFullScreen: function () {
      var page = verdigrisPage, full = page.fullScreen;
      if (!full) return;
      page.fullScreen = null;
      if (document.fullscreenElement === full.view) document.exitFullscreen().catch(function () {});
      full.view.remove();
      page.frame.inert = !page.enabled;
      if (full.returnFocus && full.returnFocus.isConnected) full.returnFocus.focus();
    },

    toggleFullScreen: function () {
      if (verdigrisPage.fullScreen) verdigrisPage.leaveFullScreen();
      else verdigrisPage.enterFullScreen();
    },

    closeMenu: function () {
      var menu = verdigrisPage.menu;
      if (!menu) return;
      verdigrisPage.menu = null;
      menu.remove();
      if (menu.returnFocus && menu.returnFocus.isConnected) menu.returnFocus.focus();
    },

    // The desktop's menu over the picture: Save, Copy, Full screen, the
    // modes (checked while they run; choosing one clicks its button) and About.
    openMenu: function (x, y) {
      var page = verdigrisPage;
      page.closeMenu();
      var menu = document.createElement('div');
      menu.className = 'menu';
      menu.setAttribute('role', 'menu');
      menu.setAttribute('aria-label', 'Picture');
      menu.returnFocus = document.activeElement;
      function item(label, shortcut, action, checked) {
        var entry = document.createElement('button');
        entry.setAttribute('role', checked === undefined ? 'menuitem' : 'menuitemcheckbox');
        if (checked !== undefined) entry.setAttribute('aria-checked', checked ? 'true' : 'false');
        entry.tabIndex = -1;
        entry.innerHTML = '<span class="mark" aria-hidden="true">' + (checked ? '\u2713' : '') + '</span>';
        entry.appendChild(document.createTextNode(label));
        if (shortcut) {
          var keys = document.createElement('span');
          keys.className = 'keys';
          keys.textContent = shortcut;
          entry.appendChild(keys);
        }
        entry.addEventListener('click', function () {
          page.closeMenu();
          action();
        });
        menu.appendChild(entry);
      }
      function separator() {
        var line = document.createElement('div');
        line.setAttribute('role', 'separator');
        menu.appendChild(line);
      }
      item('Save picture...', 'Ctrl+S', page.save);
      item('Copy picture', 'Ctrl+C', page.copy);
      item('Full screen', 'F11', page.enterFullScreen);
      separator();
      page.modes.forEach(function (mode) {
        var button = page.elements[mode.button];
        item(button.textContent, '', function () { button.click(); }, page.timers[mode.timer] !== undefined);
      });
      separator();
      item('About', '', function () {
        page.about.show('About Verdigris', 'Verdigris ' + (document.documentElement.dataset.version || '') +
                                           '\n\nGrows and animates fractal-looking textures.\n\n' +
                                           'Released under the MIT licence.');
      });
      menu.addEventListener('keydown', function (event) {
        var entries = [...menu.querySelectorAll('button')], at = entries.indexOf(document.activeElement);
        if (event.key === 'Escape' || event.key === 'Tab') page.closeMenu();
        else if (event.key === 'ArrowDown') entries[(at + 1) % entries.length].focus();
        else if (event.key === 'ArrowUp') entries[(at + entries.length - 1) % entries.length].focus();
        else return;
        event.preventDefault();
        event.stopPropagation();
      });
      page.place.appendChild(menu);
      // Within the page, as near the pointer as it fits.
      var room = document.documentElement;
      menu.style.left = Math.max(0, Math.min(x, room.clientWidth - menu.offsetWidth)) + 'px';
      menu.style.top = Math.max(0, Math.min(y, room.clientHeight - menu.offsetHeight)) + 'px';
      page.menu = menu;
      menu.querySelector('button').focus();
    },

    // Keys of the whole page, as the desktop window's shortcuts: F11 (or F,
    // outside the edit box, for keyboards without F11) switches full screen,
    // Esc leaves it, Ctrl+S saves and Ctrl+C copies the picture; the edit box
    // keeps Ctrl+C for its text. A modal box takes them all.
    key: function (event) {
      var page = verdigrisPage;
      if (document.querySelector('dialog[open]') || page.menu) return;
      var inEdit = document.activeElement && document.activeElement.type === 'text';
      var control = event.ctrlKey || event.metaKey, plain = !control && !event.altKey;
      var letter = event.key.length === 1 ? event.key.toLowerCase() : '';
      if (plain && (event.key === 'F11' || (letter === 'f' && !inEdit))) page.toggleFullScreen();
      else if (plain && event.key === 'Escape' && page.fullScreen) page.leaveFullScreen();
      else if (control && !event.altKey && letter === 's') page.save();
      else if (control && !event.altKey && letter === 'c' && !inEdit && String(getSelection()) === '') page.copy();
      else return;
      event.preventDefault();
    },
  },

  verdigris_form__deps: ['$verdigrisPage'],
  verdigris_form: function (caption, width, height, face, font, fontHeight) {
    var page = verdigrisPage;
    page.face = UTF8ToString(face);
    page.designed = [width, height];
    page.place = document.createElement('main');
    page.place.className = 'window-place';
    page.frame = document.createElement('div');
    page.frame.className = 'form';
    page.frame.hidden = true;
    page.frame.style.width = width + 'px';
    page.frame.style.height = height + 'px';
    page.frame.style.backgroundColor = page.face;
    page.frame.style.font = Math.abs(fontHeight) + 'px "' + UTF8ToString(font) +
                            '", "Microsoft Sans Serif", Tahoma, "DejaVu Sans", sans-serif';
    var title = document.createElement('h1');
    title.className = 'caption';
    title.textContent = UTF8ToString(caption);
    document.title = title.textContent;
    page.client = document.createElement('div');
    page.client.className = 'client';
    page.frame.appendChild(title);
    page.frame.appendChild(page.client);
    page.place.appendChild(page.frame);
    document.body.appendChild(page.place);
    page.report = page.buildBox('report', true);
    page.report.addEventListener('close', function () { _verdigris_report_closed(); });
    page.about = page.buildBox('about', false);
    window.addEventListener('resize', page.fit);
    page.watchDensity();
    document.addEventListener('keydown', page.key);
    document.addEventListener('fullscreenchange', function () {
      if (!document.fullscreenElement && page.fullScreen) page.leaveFullScreen();
      else page.redrawAll();
    });
    document.addEventListener('pointerdown', function (event) {
      if (page.menu && !page.menu.contains(event.target)) page.closeMenu();
    });
  },

  verdigris_button__deps: ['$verdigrisPage'],
  verdigris_button: function (id, name, caption, left, top, width, height, tabOrder) {
    var button = document.createElement('button');
    button.id = UTF8ToString(name);
    button.textContent = UTF8ToString(caption);
    button.addEventListener('click', function () { _verdigris_clicked(id); });
    verdigrisPage.placeElement(button, left, top, width, height, tabOrder);
    verdigrisPage.elements[id] = button;
  },

  verdigris_check_box__deps: ['$verdigrisPage'],
  verdigris_check_box: function (id, name, caption, left, top, width, height, tabOrder, checked) {
    var label = document.createElement('label');
    label.className = 'check-box';
    var box = document.createElement('input');
    box.type = 'checkbox';
    box.id = UTF8ToString(name);
    box.checked = !!checked;
    box.addEventListener('change', function () { _verdigris_toggled(id, box.checked ? 1 : 0); });
    label.appendChild(box);
    label.appendChild(document.createTextNode(UTF8ToString(caption)));
    verdigrisPage.placeElement(label, left, top, width, height, tabOrder);
    verdigrisPage.elements[id] = box;
  },

  verdigris_edit__deps: ['$verdigrisPage', 'malloc', 'free'],
  verdigris_edit: function (id, name, text, left, top, width, height, tabOrder) {
    var edit = document.createElement('input');
    edit.type = 'text';
    edit.id = UTF8ToString(name);
    edit.value = UTF8ToString(text);
    edit.spellcheck = false;
    edit.autocomplete = 'off';
    edit.setAttribute('aria-label', verdigrisPage.accessibleNames[edit.id] || edit.id);
    edit.addEventListener('input', function () {
      var size = lengthBytesUTF8(edit.value) + 1;
      var copy = _malloc(size);
      stringToUTF8(edit.value, copy, size);
      _verdigris_edited(id, copy);
      _free(copy);
    });
    // In a label of its size, which takes a finger's taps from around it.
    var place = document.createElement('label');
    place.className = 'edit-box';
    place.appendChild(edit);
    verdigrisPage.placeElement(place, left, top, width, height, tabOrder);
    verdigrisPage.elements[id] = edit;
  },

  verdigris_picture__deps: ['$verdigrisPage'],
  verdigris_picture: function (id, name, left, top, width, height) {
    var page = verdigrisPage;
    var canvas = document.createElement('canvas');
    canvas.id = UTF8ToString(name);
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', page.pictureLabel);
    // Until its first paint the picture shows the window's face, as on the desktop.
    var pixels = new ImageData(width, height), words = new Uint32Array(pixels.data.buffer);
    var face = parseInt(page.face.slice(1), 16);
    words.fill(0xFF000000 | (face & 0xFF) << 16 | (face & 0xFF00) | face >> 16 & 0xFF);
    var picture = {canvas: canvas, pixels: pixels, words: words};
    canvas.addEventListener('dblclick', page.enterFullScreen);
    canvas.addEventListener('contextmenu', function (event) {
      event.preventDefault();
      page.openMenu(event.clientX, event.clientY);
    });
    page.placeElement(canvas, left, top, width, height, -1);
    page.pictures[id] = picture;
    page.draw(picture);
  },

  verdigris_mode__deps: ['$verdigrisPage'],
  verdigris_mode: function (button, timer) { verdigrisPage.modes.push({button: button, timer: timer}); },

  verdigris_set_checked__deps: ['$verdigrisPage'],
  verdigris_set_checked: function (id, checked) { verdigrisPage.elements[id].checked = !!checked; },

  verdigris_set_text__deps: ['$verdigrisPage'],
  verdigris_set_text: function (id, text) { verdigrisPage.elements[id].value = UTF8ToString(text); },

  verdigris_show_picture__deps: ['$verdigrisPage'],
  verdigris_show_picture: function (id, rgba, width, height) {
    var picture = verdigrisPage.pictures[id];
    picture.pixels.data.set(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4));
    verdigrisPage.draw(picture);
  },

  verdigris_timer__deps: ['$verdigrisPage'],
  verdigris_timer: function (id, interval) {
    var timers = verdigrisPage.timers;
    if (timers[id] !== undefined) clearInterval(timers[id]);
    delete timers[id];
    if (interval > 0) timers[id] = setInterval(function () { _verdigris_timer_fired(id); }, interval);
  },

  verdigris_show_form__deps: ['$verdigrisPage'],
  verdigris_show_form: function (enabled) {
    var page = verdigrisPage;
    page.enabled = !!enabled;
    if (page.frame.hidden) {
      page.frame.hidden = false;
      page.fit();
    }
    // An inert window loses the focus: it comes back when the window does,
    // once the closing box has given the focus back as the browser does.
    var inert = !enabled || !!page.fullScreen;
    if (inert && !page.frame.inert) page.heldFocus = document.activeElement;
    page.frame.inert = inert;
    var held = page.heldFocus;
    if (!inert && held) {
      page.heldFocus = null;
      setTimeout(function () {
        if (held.isConnected && document.activeElement === document.body) held.focus();
      });
    }
  },

  verdigris_show_error__deps: ['$verdigrisPage'],
  verdigris_show_error: function (caption, text) {
    verdigrisPage.closeMenu();
    verdigrisPage.report.show(UTF8ToString(caption), UTF8ToString(text));
  },
});
