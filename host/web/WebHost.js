// The page's side of the browser host: one element per component at its
// designed place, one interval timer per TTimer, the picture on a canvas and
// the exception report in a modal <dialog>. Every event goes straight to the
// C++ side (WebHost.cpp), which runs the form's handlers.
mergeInto(LibraryManager.library, {
  $verdigrisPage: {
    frame: null,       // the window: caption bar and client area
    client: null,      // the client area; controls sit in it in tab order
    elements: [],      // by component id
    pictures: {},      // by component id: {canvas, source, painted}
    timers: {},        // by component id: interval handle
    face: '',
    report: null,      // the one <dialog> of the exception report

    place: function (element, left, top, width, height, tabOrder) {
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

    // Draws the picture's source onto the canvas, whose backing store has
    // one pixel per device pixel; cells stay sharp blocks at any density.
    draw: function (picture) {
      var canvas = picture.canvas;
      var ratio = window.devicePixelRatio || 1;
      var width = Math.round(picture.source.width * ratio), height = Math.round(picture.source.height * ratio);
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      var context = canvas.getContext('2d');
      if (!picture.painted) {
        context.fillStyle = verdigrisPage.face;
        context.fillRect(0, 0, width, height);
        return;
      }
      context.imageSmoothingEnabled = false;
      context.drawImage(picture.source, 0, 0, width, height);
    },

    redrawAll: function () {
      for (var id in verdigrisPage.pictures) verdigrisPage.draw(verdigrisPage.pictures[id]);
    },

    buildReport: function () {
      var report = document.createElement('dialog');
      report.className = 'report';
      report.innerHTML = '<div class="caption"></div><div class="body"><div class="stop" aria-hidden="true">' +
                         '</div><p class="message"></p></div><div class="buttons"><button>OK</button></div>';
      report.querySelector('button').addEventListener('click', function () { report.close(); });
      report.addEventListener('close', function () { _verdigris_report_closed(); });
      document.body.appendChild(report);
      return report;
    },
  },

  verdigris_form__deps: ['$verdigrisPage'],
  verdigris_form: function (caption, width, height, face, font, fontHeight) {
    var page = verdigrisPage;
    page.face = UTF8ToString(face);
    page.frame = document.createElement('div');
    page.frame.className = 'form';
    page.frame.hidden = true;
    page.frame.style.width = width + 'px';
    page.frame.style.height = height + 'px';
    page.frame.style.backgroundColor = page.face;
    page.frame.style.font = Math.abs(fontHeight) + 'px "' + UTF8ToString(font) +
                            '", "Microsoft Sans Serif", Tahoma, "DejaVu Sans", sans-serif';
    var title = document.createElement('div');
    title.className = 'caption';
    title.textContent = UTF8ToString(caption);
    document.title = title.textContent;
    page.client = document.createElement('div');
    page.client.className = 'client';
    page.frame.appendChild(title);
    page.frame.appendChild(page.client);
    document.body.appendChild(page.frame);
    page.report = page.buildReport();
    // A move to a screen of another density, or a zoom, changes the ratio.
    window.addEventListener('resize', page.redrawAll);
  },

  verdigris_button__deps: ['$verdigrisPage'],
  verdigris_button: function (id, name, caption, left, top, width, height, tabOrder) {
    var button = document.createElement('button');
    button.id = UTF8ToString(name);
    button.textContent = UTF8ToString(caption);
    button.addEventListener('click', function () { _verdigris_clicked(id); });
    verdigrisPage.place(button, left, top, width, height, tabOrder);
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
    verdigrisPage.place(label, left, top, width, height, tabOrder);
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
    edit.addEventListener('input', function () {
      var size = lengthBytesUTF8(edit.value) + 1;
      var copy = _malloc(size);
      stringToUTF8(edit.value, copy, size);
      _verdigris_edited(id, copy);
      _free(copy);
    });
    verdigrisPage.place(edit, left, top, width, height, tabOrder);
    verdigrisPage.elements[id] = edit;
  },

  verdigris_picture__deps: ['$verdigrisPage'],
  verdigris_picture: function (id, name, left, top, width, height) {
    var canvas = document.createElement('canvas');
    canvas.id = UTF8ToString(name);
    var source = document.createElement('canvas');
    source.width = width;
    source.height = height;
    var picture = {canvas: canvas, source: source, painted: false};
    verdigrisPage.place(canvas, left, top, width, height, -1);
    verdigrisPage.pictures[id] = picture;
    verdigrisPage.draw(picture);
  },

  verdigris_set_checked__deps: ['$verdigrisPage'],
  verdigris_set_checked: function (id, checked) { verdigrisPage.elements[id].checked = !!checked; },

  verdigris_set_text__deps: ['$verdigrisPage'],
  verdigris_set_text: function (id, text) { verdigrisPage.elements[id].value = UTF8ToString(text); },

  verdigris_show_picture__deps: ['$verdigrisPage'],
  verdigris_show_picture: function (id, rgba, width, height) {
    var picture = verdigrisPage.pictures[id];
    var pixels = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    picture.source.getContext('2d').putImageData(pixels, 0, 0);
    picture.painted = true;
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
    verdigrisPage.frame.hidden = false;
    verdigrisPage.frame.inert = !enabled;
  },

  verdigris_show_error__deps: ['$verdigrisPage'],
  verdigris_show_error: function (caption, text) {
    var report = verdigrisPage.report;
    report.querySelector('.caption').textContent = UTF8ToString(caption);
    report.querySelector('.message').textContent = UTF8ToString(text);
    report.showModal();
    report.querySelector('button').focus();
  },
});
