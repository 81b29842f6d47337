// The live view: shows /api/state, draws /api/series and keeps both current from /events.
// Plain script, no libraries: the program serves everything the page needs, so it works on a
// network without internet.
'use strict';

(function () {
  const RECENT_MS = 3 * 3600 * 1000;  // the chart's default span: the last three hours
  const MAX_COLUMNS = 4000;           // the most /api/series gives per line

  const TEXTS = {
    en: {
      phase: 'Run', active: 'Active channel', markers: 'Process', lastReading: 'Last reading',
      chart: 'Temperature [°C]', recent: 'Last 3 hours', run: 'Whole run',
      logFailing: 'The log cannot be written', none: '—', missing: 'No reply: ',
      connection: {connecting: 'Connecting…', live: 'Live', lost: 'Connection lost, reconnecting…'},
      phases: {
        idle: 'Not connected', scanning: 'Looking for the instrument', connected: 'Connected',
        measuring: 'Measuring', suspended: 'Suspended', replayed: 'Log opened',
      },
      levels: {inside: '', high: 'Too high', low: 'Too low'},
      process: {waiting: 'Not started', running: 'Running', ended: 'Ended'},
      locale: 'en-GB',
    },
    pl: {
      phase: 'Stan', active: 'Aktywny kanał', markers: 'Proces', lastReading: 'Ostatni odczyt',
      chart: 'Temperatura [°C]', recent: 'Ostatnie 3 godziny', run: 'Cały pomiar',
      logFailing: 'Nie można zapisać pliku pomiarów', none: '—', missing: 'Brak odpowiedzi: ',
      connection: {connecting: 'Łączenie…', live: 'Na żywo', lost: 'Utracono połączenie, ponowne łączenie…'},
      phases: {
        idle: 'Nie połączono', scanning: 'Szukanie przyrządu', connected: 'Połączono',
        measuring: 'Pomiar', suspended: 'Wstrzymano', replayed: 'Otwarty zapis pomiarów',
      },
      levels: {inside: '', high: 'Za wysoka', low: 'Za niska'},
      process: {waiting: 'Nie rozpoczęty', running: 'Trwa', ended: 'Zakończony'},
      locale: 'pl-PL',
    },
  };

  const $ = (id) => document.getElementById(id);
  let texts = TEXTS.en;
  let state = null;
  let connection = 'connecting';
  let range = 'recent';
  // Per shown channel: {channel, name, colour, columns: [[tFirstMs, tLastMs, first, low, high, last], ...]}
  let lines = new Map();
  let linesKey = '';        // the shown lines' channels, names and colours the chart was loaded for
  let loading = null;       // the points that arrive while a series request is on its way
  let seriesGeneration = 0; // a newer request makes an older answer stale
  let refetchTimer = 0;
  let drawPending = false;
  let stateEvents = 0;      // a fetched state older than an event's is dropped
  // After a reset (a log was opened) the lines' points come through /api/series only: each change
  // of state may mean more of them.
  let pointsUnannounced = false;
  let reloadTimer = 0;

  // The page's own ?token= goes onto every request, so a page opened with a token can use the API.
  const token = new URLSearchParams(location.search).get('token');
  function api(path, params) {
    const query = new URLSearchParams(params || {});
    if (token !== null) query.set('token', token);
    const q = query.toString();
    return q ? path + '?' + q : path;  // relative: the page also works below a proxy's prefix
  }

  async function getJson(url) {
    const response = await fetch(url, {cache: 'no-store'});
    if (!response.ok) throw new Error(url + ': ' + response.status);
    return response.json();
  }

  // ---- state ----

  function applyTexts() {
    document.documentElement.lang = state && state.language === 'pl' ? 'pl' : 'en';
    for (const el of document.querySelectorAll('[data-text]')) el.textContent = texts[el.dataset.text];
    showConnection(connection);
  }

  function showConnection(how) {
    connection = how;
    const el = $('connection');
    el.dataset.state = how;
    el.textContent = texts.connection[how];
  }

  function processStage(markers) {
    if (markers >= 15) return 'ended';
    if (markers >= 9) return 'running';
    return 'waiting';
  }

  function formatTime(ms) {
    if (ms === null || ms === undefined) return texts.none;
    return new Date(ms).toLocaleString(texts.locale, {
      year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit',
      second: '2-digit', hour12: false,
    });
  }

  // Black or white text, whichever reads better on the field's colour (the window writes white on
  // the alarm colours and black on cream).
  function textOn(colour) {
    const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour || '');
    if (!m) return '';
    const [r, g, b] = m.slice(1).map((h) => parseInt(h, 16));
    return 0.299 * r + 0.587 * g + 0.114 * b < 150 ? '#ffffff' : '#000000';
  }

  function channelCard(number) {
    let card = document.querySelector('.channel[data-channel="' + number + '"]');
    if (card) return card;
    card = document.createElement('div');
    card.className = 'channel';
    card.dataset.channel = number;
    for (const part of ['swatch', 'name', 'value', 'level', 'missing']) {
      const span = document.createElement('span');
      span.className = part;
      card.appendChild(span);
    }
    return card;
  }

  function showChannels(channels, active) {
    const box = $('channels');
    const wanted = [];
    for (const c of channels) {
      const card = channelCard(c.number);
      card.dataset.level = c.level;
      card.dataset.shown = c.shown ? 'true' : 'false';
      card.classList.toggle('active', c.number === active);
      card.querySelector('.swatch').style.backgroundColor = c.lineColour;
      card.querySelector('.name').textContent = c.name;
      const value = card.querySelector('.value');
      value.textContent = c.value;  // exactly as the window shows it, sign and all
      value.style.backgroundColor = c.fieldColour;
      value.style.color = textOn(c.fieldColour);
      card.querySelector('.level').textContent = texts.levels[c.level] || '';
      const missing = card.querySelector('.missing');
      missing.textContent = c.missingReplies > 0 ? texts.missing + c.missingReplies : '';
      wanted.push(card);
    }
    // In the order given, dropping channels no longer measured.
    wanted.forEach((card, i) => {
      if (box.children[i] !== card) box.insertBefore(card, box.children[i] || null);
    });
    while (box.children.length > wanted.length) box.lastChild.remove();
  }

  function showState(s) {
    const languageChanged = !state || state.language !== s.language;
    state = s;
    texts = TEXTS[s.language] || TEXTS.en;
    if (languageChanged) applyTexts();
    document.title = s.program;
    $('program').textContent = s.program;
    const phase = $('phase');
    phase.dataset.phase = s.phase;
    phase.textContent = texts.phases[s.phase] || s.phase;
    const alarm = $('alarm');
    alarm.hidden = !s.alarm;
    alarm.textContent = s.alarmText;
    document.body.classList.toggle('alarm', !!s.alarm);
    const active = s.channels.find((c) => c.number === s.activeChannel);
    const activeEl = $('active-channel');
    activeEl.dataset.channel = active ? active.number : '';
    activeEl.textContent = active ? active.name : texts.none;
    const markers = $('markers');
    markers.dataset.markers = s.markers;
    markers.dataset.stage = processStage(s.markers);
    markers.textContent = texts.process[processStage(s.markers)];
    const last = $('last-reading');
    last.dataset.ms = s.lastReadingMs === null || s.lastReadingMs === undefined ? '' : s.lastReadingMs;
    last.textContent = formatTime(s.lastReadingMs);
    $('log-failing').hidden = !s.logFailing;
    showChannels(s.channels, s.activeChannel);

    const key = JSON.stringify(s.channels.filter((c) => c.shown).map((c) => [c.number, c.name, c.lineColour]));
    if (key !== linesKey) {
      linesKey = key;
      loadSeries().catch(() => {});
    } else if (pointsUnannounced || s.phase === 'replayed') {
      reloadSeriesSoon();
    }
  }

  // The stream gives the state as its first event and on every change; this is only for when the
  // stream skipped events.
  async function loadState() {
    const before = stateEvents;
    const s = await getJson(api('api/state'));
    if (stateEvents === before) showState(s);
  }

  // At most one series request per half second, and one after the last change.
  function reloadSeriesSoon() {
    if (reloadTimer) return;
    reloadTimer = setTimeout(() => {
      reloadTimer = 0;
      loadSeries().catch(() => {});
    }, 500);
  }

  // ---- series ----

  function columnsWanted() {
    const width = $('chart-area').clientWidth || 1000;
    return Math.max(1, Math.min(MAX_COLUMNS, Math.round(width)));
  }

  async function loadSeries() {
    const generation = ++seriesGeneration;
    if (!loading) loading = [];
    try {
      const width = columnsWanted();
      let series = await getJson(api('api/series', {width}));
      if (range === 'recent' && series.fromMs != null && series.toMs != null &&
          series.toMs - series.fromMs > RECENT_MS) {
        series = await getJson(api('api/series', {from: series.toMs - RECENT_MS, width}));
      }
      if (generation !== seriesGeneration) return;
      lines = new Map();
      for (const line of series.lines) {
        lines.set(line.channel, {channel: line.channel, name: line.name, colour: line.colour, columns: line.columns});
      }
      const waiting = loading;
      loading = null;
      for (const p of waiting) addPoint(p);
      scheduleDraw();
    } catch (e) {
      if (generation === seriesGeneration) loading = null;
      throw e;
    }
  }

  function addPoint(p) {
    if (loading) {
      loading.push(p);
      return;
    }
    const line = lines.get(p.channel);
    if (!line) return;  // a hidden line: not charted
    const columns = line.columns;
    if (columns.length && columns[columns.length - 1][1] >= p.tMs) return;  // already in the series
    columns.push([p.tMs, p.tMs, p.y, p.y, p.y, p.y]);
    // Live points add a column each; past a few screens' worth, a fresh series reduces them again.
    if (columns.length > 3 * columnsWanted() && !refetchTimer) {
      refetchTimer = setTimeout(() => {
        refetchTimer = 0;
        loadSeries().catch(() => {});
      }, 1000);
    }
    scheduleDraw();
  }

  // ---- chart ----

  function scheduleDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(() => {
      drawPending = false;
      drawChart();
    });
  }

  function niceStep(span, count) {
    const raw = span / Math.max(1, count);
    const power = Math.pow(10, Math.floor(Math.log10(raw)));
    for (const m of [1, 2, 2.5, 5, 10]) if (m * power >= raw) return m * power;
    return 10 * power;
  }

  const MINUTE = 60000;
  const TIME_STEPS = [1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440, 2880, 10080].map((m) => m * MINUTE);

  function timeStep(span, count) {
    const raw = span / Math.max(1, count);
    return TIME_STEPS.find((s) => s >= raw) || Math.ceil(raw / (1440 * MINUTE)) * 1440 * MINUTE;
  }

  function timeLabel(ms, step) {
    const d = new Date(ms);
    const two = (n) => String(n).padStart(2, '0');
    const clock = two(d.getHours()) + ':' + two(d.getMinutes());
    const day = two(d.getDate()) + '.' + two(d.getMonth() + 1);
    if (step >= 1440 * MINUTE) return day;
    return d.getHours() === 0 && d.getMinutes() === 0 ? day + ' ' + clock : clock;
  }

  // The span shown: the last three hours up to the newest point, or the whole run.
  function xSpan() {
    let lo = Infinity;
    let hi = -Infinity;
    for (const line of lines.values()) {
      if (!line.columns.length) continue;
      lo = Math.min(lo, line.columns[0][0]);
      hi = Math.max(hi, line.columns[line.columns.length - 1][1]);
    }
    if (hi === -Infinity) return null;
    if (range === 'recent') lo = Math.max(lo, hi - RECENT_MS);
    if (hi - lo < MINUTE) {
      lo -= MINUTE / 2;
      hi += MINUTE / 2;
    }
    return [lo, hi];
  }

  function ySpan(lo, hi) {
    let min = Infinity;
    let max = -Infinity;
    for (const line of lines.values()) {
      for (const c of line.columns) {
        if (c[1] < lo || c[0] > hi) continue;
        min = Math.min(min, c[3]);
        max = Math.max(max, c[4]);
      }
    }
    if (min === Infinity) return [0, 100];
    const pad = Math.max((max - min) * 0.05, 1);
    return [min - pad, max + pad];
  }

  function drawChart() {
    const canvas = $('chart');
    const area = $('chart-area');
    const ratio = window.devicePixelRatio || 1;
    const width = area.clientWidth;
    const height = area.clientHeight;
    if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
    }
    const g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, width, height);
    let drawn = 0;
    const span = xSpan();
    if (span) {
      const left = 46;
      const right = 10;
      const top = 10;
      const bottom = 24;
      const [x0, x1] = span;
      const [y0, y1] = ySpan(x0, x1);
      const px = (t) => left + ((t - x0) / (x1 - x0)) * (width - left - right);
      const py = (v) => top + (1 - (v - y0) / (y1 - y0)) * (height - top - bottom);
      drawAxes(g, {x0, x1, y0, y1, px, py, left, right, top, bottom, width, height});
      g.save();
      g.beginPath();
      g.rect(left, top, width - left - right, height - top - bottom);
      g.clip();
      g.lineWidth = 1.5;
      g.lineJoin = 'round';
      for (const line of lines.values()) {
        // As the window draws a line: per column its first point, a vertical stroke over its lowest
        // and highest, its last point; each column joined to the next from its last to the next's first.
        const columns = line.columns;
        let from = 0;
        while (from < columns.length && columns[from][1] < x0) ++from;
        if (from > 0) --from;  // the line into the view
        g.beginPath();
        g.strokeStyle = line.colour;
        for (let i = from; i < columns.length; ++i) {
          const [tFirst, tLast, first, low, high, last] = columns[i];
          const xf = px(tFirst);
          if (i === from) g.moveTo(xf, py(first));
          else g.lineTo(xf, py(first));
          if (low !== high) {
            g.lineTo(xf, py(low));
            g.lineTo(xf, py(high));
          }
          g.lineTo(px(tLast), py(last));
          ++drawn;
        }
        g.stroke();
      }
      g.restore();
    }
    canvas.dataset.lines = Array.from(lines.keys()).join(',');
    canvas.dataset.columns = drawn;
    showLegend();
  }

  function drawAxes(g, a) {
    g.font = '11px system-ui, sans-serif';
    g.strokeStyle = '#e2e2e2';
    g.fillStyle = '#444444';
    g.lineWidth = 1;
    const plotH = a.height - a.top - a.bottom;
    const yStep = niceStep(a.y1 - a.y0, Math.max(2, Math.floor(plotH / 40)));
    g.textAlign = 'right';
    g.textBaseline = 'middle';
    for (let v = Math.ceil(a.y0 / yStep) * yStep; v <= a.y1; v += yStep) {
      const y = Math.round(a.py(v)) + 0.5;
      g.beginPath();
      g.moveTo(a.left, y);
      g.lineTo(a.width - a.right, y);
      g.stroke();
      g.fillText(String(Number(v.toFixed(3))), a.left - 5, y);
    }
    const plotW = a.width - a.left - a.right;
    const tStep = timeStep(a.x1 - a.x0, Math.max(2, Math.floor(plotW / 70)));
    // Steps are whole minutes, hours or days of local time.
    const offset = new Date(a.x0).getTimezoneOffset() * MINUTE;
    let t = Math.ceil((a.x0 - offset) / tStep) * tStep + offset;
    g.textAlign = 'center';
    g.textBaseline = 'top';
    for (; t <= a.x1; t += tStep) {
      const x = Math.round(a.px(t)) + 0.5;
      g.beginPath();
      g.moveTo(x, a.top);
      g.lineTo(x, a.height - a.bottom);
      g.stroke();
      g.fillText(timeLabel(t, tStep), x, a.height - a.bottom + 5);
    }
    g.strokeStyle = '#888888';
    g.strokeRect(a.left + 0.5, a.top + 0.5, plotW, plotH);
  }

  function showLegend() {
    const legend = $('legend');
    const items = [];
    for (const line of lines.values()) {
      const li = document.createElement('li');
      li.dataset.channel = line.channel;
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.backgroundColor = line.colour;
      li.append(swatch, line.name);
      items.push(li);
    }
    legend.replaceChildren(...items);
  }

  function setRange(which) {
    range = which;
    for (const b of document.querySelectorAll('#range button')) {
      b.setAttribute('aria-pressed', b.dataset.range === which ? 'true' : 'false');
    }
    $('chart').dataset.range = which;
    loadSeries().catch(() => {});
  }

  // ---- events ----

  // Each (re)connection reloads state and series: events sent while it was away are not replayed.
  // Every stream begins with the state, and the series is loaded again for it.
  let retry = 1000;
  function connect() {
    const events = new EventSource(api('events'));
    events.addEventListener('open', () => {
      retry = 1000;
      showConnection('live');
      linesKey = '';
    });
    events.addEventListener('state', (e) => {
      ++stateEvents;
      showState(JSON.parse(e.data));
    });
    events.addEventListener('point', (e) => addPoint(JSON.parse(e.data)));
    events.addEventListener('reset', () => {
      // A log was opened, the lines' times moved, or this page fell behind the stream: the state
      // usually follows at once; asked for in case it does not.
      lines = new Map();
      linesKey = '';
      pointsUnannounced = true;
      scheduleDraw();
      loadState().catch(() => {});
    });
    events.addEventListener('error', () => {
      showConnection('lost');
      // The browser retries by itself after a dropped stream, but gives up after a refusal.
      if (events.readyState === EventSource.CLOSED) {
        events.close();
        setTimeout(connect, retry);
        retry = Math.min(retry * 2, 30000);
      }
    });
  }

  function start() {
    applyTexts();
    for (const b of document.querySelectorAll('#range button')) {
      b.addEventListener('click', () => setRange(b.dataset.range));
    }
    $('chart').dataset.range = range;
    if (window.ResizeObserver) new ResizeObserver(scheduleDraw).observe($('chart-area'));
    else window.addEventListener('resize', scheduleDraw);
    connect();
  }

  // The script is added by the page's first lines, so it may run before the page is parsed.
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
