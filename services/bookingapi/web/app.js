// The public booking page: a customer books an appointment with a barbershop either by chatting
// with the shop's assistant or by picking a free cell in one day's schedule. Everything goes
// through this service's /api endpoints. Text from the service or typed by a customer is only
// ever set as text (textContent, attributes), never parsed as HTML.
'use strict';

(() => {
  const HALF_HOUR = 30 * 60 * 1000;
  const MAX_MESSAGE = 1000;
  const MAX_TURNS = 30;
  const MAX_OPTIONS = 5;
  const ZONE = 'America/Panama';

  const TEXT = {
    loading: 'Cargando…',
    notFound: 'Esta página de reservas no existe o está apagada.',
    loadFailed: 'No pudimos cargar la agenda. Revisa tu conexión y recarga.',
    connection: 'Se cayó la conexión. Intenta de nuevo.',
    booked: '¡Listo! Tu cita quedó apartada. Te esperamos.',
    closedDay: 'Ese día no se atiende.',
    footer: 'Reservas con Vorna · Zorbatek',
  };

  const REASONS = {
    not_free: 'Esa hora se acaba de ocupar. Elige otra.',
    too_many: 'Ya tienes 3 citas apartadas. Llama al negocio si necesitas otra.',
    phone_taken: 'Ese celular ya está registrado con otra cédula. Llama al negocio.',
    invalid: 'Revisa la cédula (8-123-4567) y el celular (6123-4567).',
    rate_limited: 'Muchos intentos seguidos. Espera un minuto.',
  };

  const CELL_LABELS = { free: 'Libre', busy: 'Ocupado', past: 'Ya pasó', closed: 'Cerrado' };

  // --- business time labels (Panama, the same forms as the desktop app) -----------------------

  const WEEKDAYS = ['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'];
  const MONTHS = ['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio', 'julio', 'agosto',
    'septiembre', 'octubre', 'noviembre', 'diciembre'];

  const zoneParts = new Intl.DateTimeFormat('en-US', {
    timeZone: ZONE, hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric',
    hour: 'numeric', minute: 'numeric',
  });

  // Calendar date and clock time of an instant (milliseconds) on the business's clock.
  function localParts(ms) {
    const parts = {};
    for (const p of zoneParts.formatToParts(new Date(ms))) parts[p.type] = Number(p.value);
    return { year: parts.year, month: parts.month, day: parts.day, hour: parts.hour % 24, minute: parts.minute };
  }

  const pad2 = (n) => String(n).padStart(2, '0');

  function dayKeyOf(ms) {
    const p = localParts(ms);
    return `${p.year}-${pad2(p.month)}-${pad2(p.day)}`;
  }

  function keyDate(key) {
    const [y, m, d] = key.split('-').map(Number);
    return new Date(Date.UTC(y, m - 1, d));
  }

  function addDays(key, days) {
    const date = keyDate(key);
    date.setUTCDate(date.getUTCDate() + days);
    return date.toISOString().slice(0, 10);
  }

  // "lunes 10 de marzo"
  function dayLabel(key) {
    const date = keyDate(key);
    return `${WEEKDAYS[date.getUTCDay()]} ${date.getUTCDate()} de ${MONTHS[date.getUTCMonth()]}`;
  }

  // "9:05 a. m.", "12:00 p. m."
  function timeLabel(ms) {
    const { hour, minute } = localParts(ms);
    const hour12 = hour % 12 === 0 ? 12 : hour % 12;
    return `${hour12}:${pad2(minute)} ${hour < 12 ? 'a. m.' : 'p. m.'}`;
  }

  // "45 min", "1 h", "1 h 30 min"
  function durationLabel(minutes) {
    const hours = Math.floor(minutes / 60);
    const rest = minutes % 60;
    if (hours === 0) return `${rest} min`;
    return rest === 0 ? `${hours} h` : `${hours} h ${rest} min`;
  }

  function money(cents) {
    const sign = cents < 0 ? '-' : '';
    const abs = Math.abs(Math.trunc(cents));
    return `${sign}$${Math.floor(abs / 100)}.${pad2(abs % 100)}`;
  }

  const capitalised = (text) => text.charAt(0).toUpperCase() + text.slice(1);
  const instant = (text) => Date.parse(text);

  // --- the assistant's quick replies ---------------------------------------------------------

  // Splits an answer into its bubble text and the options of a last line "OPCIONES: a | b".
  function parseAssistantReply(text) {
    const match = /\n?OPCIONES:\s*([^\n]+)\s*$/i.exec(text);
    if (!match) return { body: text, options: [] };
    const options = match[1].split('|').map((o) => o.trim()).filter((o) => o !== '').slice(0, MAX_OPTIONS);
    return { body: text.slice(0, match.index).trim(), options };
  }

  // --- requests ---------------------------------------------------------------------------------

  class RequestFailure extends Error {
    constructor(code) {
      super(code || 'no reply');
      this.code = code;
    }
  }

  // One JSON request to the service. Fails with the reply's error code (or "server") on a failure
  // status unless the reply carries a refusal reason; fails with no code when nothing came back.
  async function bookingRequest(path, body) {
    let response;
    try {
      response = await fetch(path, body === undefined ? {} : {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(body),
      });
    } catch {
      throw new RequestFailure(undefined);
    }
    let data = {};
    try {
      const parsed = await response.json();
      if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) data = parsed;
    } catch { /* an unreadable body counts as an empty object */ }
    if (!response.ok && !('reason' in data))
      throw new RequestFailure(typeof data.error === 'string' ? data.error : 'server');
    return data;
  }

  const failureMessage = (failure) =>
    (failure instanceof RequestFailure && Object.hasOwn(REASONS, failure.code || '')) ? REASONS[failure.code] : TEXT.connection;

  // --- DOM helpers ------------------------------------------------------------------------------

  // Builds an element; strings and numbers among the children become text nodes.
  function h(tag, props, ...children) {
    const el = document.createElement(tag);
    for (const [key, value] of Object.entries(props || {})) {
      if (value === undefined || value === null || value === false) continue;
      if (key === 'class') el.className = value;
      else if (key.startsWith('on')) el.addEventListener(key.slice(2), value);
      else if (key in el && typeof value !== 'string') el[key] = value;
      else el.setAttribute(key, value === true ? '' : value);
    }
    for (const child of children.flat()) {
      if (child === null || child === undefined || child === false) continue;
      el.append(child instanceof Node ? child : document.createTextNode(String(child)));
    }
    return el;
  }

  const closeButton = (onclick) => h('button', { type: 'button', class: 'icon-button', 'aria-label': 'Cerrar', onclick }, '✕');

  // --- state ------------------------------------------------------------------------------------

  const slug = new URLSearchParams(location.search).get('n') || '';
  const app = document.getElementById('app');
  const state = {
    shop: null,
    askedDay: null,   // the day asked last: "‹" and "›" step from it
    dayTicket: 0,     // of the day request sent last; earlier answers are dropped
    turns: [],
    awaiting: false,
    proposal: null,
    proposalCard: null,
    tab: 'chat',
  };
  const view = {};

  const fromTemplate = (id) => document.getElementById(id).content.cloneNode(true);

  function showPageMessage(text) {
    app.className = 'page page-centred';
    app.replaceChildren(fromTemplate('logo-mark'), h('p', { class: 'page-message', role: 'status' }, text));
  }

  // Asks for a day (none: the service chooses it). Only the answer to the day asked last is
  // drawn, however late the answers to earlier ones come.
  async function loadDay(day) {
    const ticket = ++state.dayTicket;
    if (day) askDay(day);
    const query = `n=${encodeURIComponent(slug)}` + (day ? `&dia=${encodeURIComponent(day)}` : '');
    let shop;
    try {
      shop = await bookingRequest(`/api/negocio?${query}`);
    } catch (failure) {
      if (ticket !== state.dayTicket) return;
      showPageMessage(failure.code === 'not_found' ? TEXT.notFound : TEXT.loadFailed);
      view.ready = false;
      return;
    }
    if (ticket !== state.dayTicket) return;
    state.shop = shop;
    state.askedDay = shop.day;
    if (!view.ready) buildPage();
    renderSchedule();
  }

  // --- the page frame ---------------------------------------------------------------------------

  function buildPage() {
    const shop = state.shop;
    app.className = 'page';
    const header = h('header', { class: 'shop-header' }, fromTemplate('logo-mark'),
      h('div', { class: 'shop-title' },
        h('h1', null, shop.name),
        shop.address ? h('p', { class: 'shop-address' }, shop.address) : null));
    view.banner = h('div', { class: 'banner-slot' });
    view.tabs = h('nav', { class: 'tabs', 'aria-label': 'Vistas' },
      tabButton('chat', 'Chat'), tabButton('schedule', 'Horario'));
    view.panels = h('div', { class: 'panels' }, buildChat(), buildSchedule());
    app.replaceChildren(header, view.banner, view.tabs, view.panels,
      h('footer', { class: 'page-footer' }, TEXT.footer));
    view.ready = true;
    selectTab(state.tab);
    renderChat();
  }

  function tabButton(tab, label) {
    return h('button', { type: 'button', class: 'tab', 'data-tab': tab, onclick: () => selectTab(tab) }, label);
  }

  function selectTab(tab) {
    state.tab = tab;
    view.panels.dataset.tab = tab;
    for (const button of view.tabs.querySelectorAll('button'))
      button.setAttribute('aria-pressed', String(button.dataset.tab === tab));
    if (tab === 'chat') scrollChatToEnd();
    else scrollScheduleToNow();
  }

  function showBanner(result) {
    const startsAt = instant(result.startsAt);
    const line = `${dayLabel(dayKeyOf(startsAt))}, ${timeLabel(startsAt)} con ${result.resourceName}`
      + ` · ${result.description} · ${money(result.totalCents)}`;
    view.banner.replaceChildren(h('div', { class: 'banner', role: 'status' },
      h('span', { class: 'banner-icon', 'aria-hidden': 'true' }, '✓'),
      h('p', null, h('strong', null, '¡Cita apartada!'), ' ', line),
      closeButton(() => view.banner.replaceChildren())));
    // The banner takes height from the panels: keep the end of the conversation in sight.
    scrollChatToEnd();
  }

  // What happens after any successful booking: the banner, and the schedule moves to that day.
  function booked(result) {
    showBanner(result);
    loadDay(dayKeyOf(instant(result.startsAt)));
  }

  // --- the chat ---------------------------------------------------------------------------------

  function buildChat() {
    view.log = h('div', { class: 'chat-log', role: 'log', 'aria-label': 'Conversación' });
    view.quick = h('div', { class: 'quick-replies' });
    view.input = h('input', {
      type: 'text', class: 'input', 'aria-label': 'Mensaje', maxLength: MAX_MESSAGE,
      placeholder: 'Quiero un corte el sábado en la mañana', autocomplete: 'off', enterkeyhint: 'send',
      oninput: updateSendButton,
    });
    view.send = h('button', { type: 'submit', class: 'button button-primary' }, 'Enviar');
    const form = h('form', { class: 'chat-form', onsubmit: (event) => {
      event.preventDefault();
      sendMessage(view.input.value);
    } }, view.input, view.send);
    return h('section', { class: 'panel panel-chat', 'aria-label': 'Chat' }, view.log, view.quick, form);
  }

  function updateSendButton() {
    view.send.disabled = state.awaiting || view.input.value.trim() === '';
  }

  function bubble(role, text) {
    return h('div', { class: `bubble bubble-${role}` }, text);
  }

  function renderChat() {
    const greeting = `¡Hola! Soy el asistente de ${state.shop.name}. Dime qué te quieres hacer y para cuándo, y te busco una hora.`;
    const items = [bubble('model', greeting)];
    for (const turn of state.turns)
      items.push(bubble(turn.role === 'user' ? 'user' : 'model',
        turn.role === 'user' ? turn.text : parseAssistantReply(turn.text).body));
    if (state.awaiting) items.push(h('div', { class: 'bubble bubble-model bubble-typing' }, 'Escribiendo…'));
    if (state.proposal) items.push(state.proposalCard);
    view.log.replaceChildren(...items);

    const last = state.turns[state.turns.length - 1];
    const options = last && last.role === 'model' && !state.proposal ? parseAssistantReply(last.text).options : [];
    view.quick.replaceChildren(...options.map((option) =>
      h('button', { type: 'button', class: 'chip', onclick: (event) => {
        // The tapped reply goes away; a keyboard user carries on in the message box.
        if (event.currentTarget.matches(':focus-visible')) view.input.focus();
        sendMessage(option);
      } }, option)));
    view.quick.hidden = options.length === 0;
    updateSendButton();
    scrollChatToEnd();
  }

  function scrollChatToEnd() {
    if (view.log) view.log.scrollTop = view.log.scrollHeight;
  }

  async function sendMessage(raw) {
    const text = raw.trim().slice(0, MAX_MESSAGE);
    if (text === '' || state.awaiting) return;
    const turns = [...state.turns, { role: 'user', text }].slice(-MAX_TURNS);
    state.turns = turns;
    state.awaiting = true;
    view.input.value = '';
    renderChat();
    let answer;
    try {
      const reply = await bookingRequest('/api/chat', { n: slug, turns });
      answer = typeof reply.text === 'string' ? reply.text : '';
      if (reply.proposal) showProposal(reply.proposal);
    } catch (failure) {
      answer = failureMessage(failure);
    }
    state.turns = [...turns, { role: 'model', text: answer }];
    state.awaiting = false;
    renderChat();
  }

  function showProposal(proposal) {
    const startsAt = instant(proposal.startsAt);
    const line = `${dayLabel(dayKeyOf(startsAt))}, ${timeLabel(startsAt)} con ${proposal.resourceName}`
      + ` · ${durationLabel(proposal.minutes)} · ${money(proposal.totalCents)}`;
    const card = h('article', { class: 'proposal', 'aria-label': 'Propuesta de cita' },
      h('p', { class: 'proposal-title' }, proposal.description),
      h('p', { class: 'proposal-line' }, line),
      detailsForm(() => ({
        resourceId: proposal.resourceId, startsAt: proposal.startsAt,
        serviceIds: proposal.serviceIds, details: proposal.details,
      }), (result) => {
        state.proposal = null;
        state.turns = [...state.turns, { role: 'model', text: TEXT.booked }];
        renderChat();
        booked(result);
      }));
    state.proposal = proposal;
    state.proposalCard = card;
  }

  // --- the customer details form -----------------------------------------------------------------

  // The form both ways of booking end in. `booking()` gives resourceId, startsAt, serviceIds and
  // details at the moment of sending.
  function detailsForm(booking, onBooked) {
    const alert = h('p', { class: 'form-alert', role: 'alert' });
    alert.hidden = true;
    const field = (props) => h('input', { class: 'input', required: true, ...props });
    const name = field({ 'aria-label': 'Nombre', placeholder: 'Nombre', maxLength: 60, autocomplete: 'given-name' });
    const cedula = field({ 'aria-label': 'Cédula', placeholder: 'Cédula (8-123-4567)', maxLength: 20,
      autocapitalize: 'characters', autocomplete: 'off' });
    const phone = field({ 'aria-label': 'Celular', placeholder: 'Celular (6123-4567)', maxLength: 20,
      type: 'tel', inputMode: 'tel', autocomplete: 'tel-national' });
    const submit = h('button', { type: 'submit', class: 'button button-primary button-block' }, 'Apartar cita');

    const showAlert = (text) => {
      alert.textContent = text;
      alert.hidden = false;
    };

    const form = h('form', { class: 'details-form', onsubmit: async (event) => {
      event.preventDefault();
      if (submit.disabled) return;
      submit.disabled = true;
      submit.textContent = 'Apartando…';
      form.setAttribute('aria-busy', 'true');
      const { resourceId, startsAt, serviceIds, details } = booking();
      let result = null;
      try {
        const reply = await bookingRequest('/api/reservar', {
          n: slug, resourceId, startsAt, serviceIds, details,
          name: name.value, cedula: cedula.value, phone: phone.value,
        });
        if (reply.ok === true) result = reply;
        else showAlert(Object.hasOwn(REASONS, reply.reason || '') ? REASONS[reply.reason] : REASONS.invalid);
      } catch (failure) {
        showAlert(failureMessage(failure));
      }
      submit.disabled = false;
      submit.textContent = 'Apartar cita';
      form.removeAttribute('aria-busy');
      if (result) onBooked(result);
    } }, alert, name, cedula, phone,
    h('p', { class: 'form-note' }, 'Tus datos solo los ve el negocio para tu cita.'), submit);
    return form;
  }

  // --- the schedule -------------------------------------------------------------------------------

  function buildSchedule() {
    view.prev = h('button', { type: 'button', class: 'icon-button nav-button', 'aria-label': 'Día anterior',
      onclick: () => loadDay(addDays(state.askedDay, -1)) }, '‹');
    view.next = h('button', { type: 'button', class: 'icon-button nav-button', 'aria-label': 'Día siguiente',
      onclick: () => loadDay(addDays(state.askedDay, 1)) }, '›');
    view.dayHeading = h('h2', { class: 'day-heading', 'aria-live': 'polite' });
    view.grid = h('div', { class: 'grid-wrap' });
    return h('section', { class: 'panel panel-schedule', 'aria-label': 'Horario' },
      h('div', { class: 'day-nav' }, view.prev, view.dayHeading, view.next), view.grid);
  }

  // A day asked for and not shown yet: the day navigation already steps from it.
  function askDay(day) {
    state.askedDay = day;
    if (view.prev && state.shop) view.prev.disabled = day <= dayKeyOf(instant(state.shop.now));
  }

  function cellState(barber, t, now) {
    if (BookableDay.fits(barber.day, t, HALF_HOUR / 60000, now)) return 'free';
    const end = t + HALF_HOUR;
    if (barber.day.busy.some((i) => i.start < end && t < i.end)) return 'busy';
    if (barber.day.open.some((i) => i.start <= t && end <= i.end)) return 'past';
    return 'closed';
  }

  const intervals = (list) => (list || []).map((i) => ({ start: instant(i.start), end: instant(i.end) }));

  function renderSchedule() {
    const shop = state.shop;
    const now = instant(shop.now);
    const prevHadFocus = document.activeElement === view.prev;
    const focusedCell = view.grid.contains(document.activeElement) ? document.activeElement.getAttribute('aria-label') : null;
    view.prev.disabled = shop.day <= dayKeyOf(now);
    if (prevHadFocus && view.prev.disabled) view.next.focus();
    view.dayHeading.textContent = capitalised(dayLabel(shop.day));

    const barbers = (shop.barbers || []).map((b) => ({
      id: b.id, name: b.name, day: BookableDay.fromIntervals(intervals(b.open), intervals(b.busy)),
    }));
    const open = barbers.flatMap((b) => b.day.open);
    if (open.length === 0) {
      view.grid.replaceChildren(h('div', { class: 'empty-day' },
        h('span', { class: 'empty-icon' }, fromTemplate('closed-icon')), h('p', null, TEXT.closedDay)));
      return;
    }
    const first = Math.min(...open.map((i) => i.start));
    const last = Math.max(...open.map((i) => i.end));
    const rows = [];
    for (let t = first; t < last; t += HALF_HOUR) rows.push(t);

    const grid = h('div', { class: 'grid', role: 'group', 'aria-label': `Horario del ${dayLabel(shop.day)}` });
    grid.style.gridTemplateColumns = `5.25rem repeat(${barbers.length}, minmax(6.5rem, 1fr))`;
    grid.append(h('div', { class: 'grid-corner' }));
    barbers.forEach((b, column) => {
      const head = h('div', { class: 'grid-head', title: b.name }, h('span', null, b.name));
      head.style.gridColumn = String(column + 2);
      grid.append(head);
    });
    const timeCells = rows.map((t, row) => {
      const label = timeLabel(t);
      const whole = localParts(t).minute === 0;
      const cell = h('div', { class: whole ? 'grid-time grid-time-hour' : 'grid-time' }, label);
      cell.style.gridRow = String(row + 2);
      grid.append(cell);
      return cell;
    });
    barbers.forEach((barber, column) => {
      let row = 0;
      while (row < rows.length) {
        const kind = cellState(barber, rows[row], now);
        let span = 1;
        if (kind !== 'free')
          while (row + span < rows.length && cellState(barber, rows[row + span], now) === kind) span += 1;
        const t = rows[row];
        const cell = kind === 'free'
          ? h('button', { type: 'button', class: 'cell cell-free', 'aria-label': `${barber.name}, ${timeLabel(t)}, libre`,
            onclick: () => openBookingDialog(barber, t) }, CELL_LABELS.free)
          : h('div', { class: `cell cell-${kind}` }, h('span', { class: 'cell-label' }, CELL_LABELS[kind]));
        cell.style.gridColumn = String(column + 2);
        cell.style.gridRow = `${row + 2} / span ${span}`;
        grid.append(cell);
        row += span;
      }
    });
    view.grid.replaceChildren(grid);

    // A cell that had the focus keeps it when it is still free; otherwise the focus goes to the
    // day navigation rather than being lost.
    if (focusedCell !== null) {
      const again = [...grid.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === focusedCell);
      (again || view.next).focus();
    }
    view.firstOpenRow = shop.day === dayKeyOf(now) ? timeCells.find((cell, i) => rows[i] + HALF_HOUR > now) : null;
    view.scrollPending = focusedCell === null;
    scrollScheduleToNow();
  }

  // On today, the rows already past scroll out of sight; other days start at the top. Waits while
  // the schedule is hidden behind the chat tab.
  function scrollScheduleToNow() {
    if (!view.scrollPending || view.grid.getClientRects().length === 0) return;
    view.scrollPending = false;
    const row = view.firstOpenRow;
    const corner = view.grid.querySelector('.grid-corner');
    view.grid.scrollTop = row && corner
      ? row.getBoundingClientRect().top - corner.getBoundingClientRect().bottom + view.grid.scrollTop - 4
      : 0;
  }

  // --- the booking dialog ---------------------------------------------------------------------

  function openBookingDialog(barber, t) {
    const shop = state.shop;
    const now = instant(shop.now);
    const services = shop.services || [];
    const ticked = [];
    const returnFocus = document.activeElement;

    const details = h('textarea', { class: 'input textarea', 'aria-label': 'Detalles', maxLength: 300, rows: 2,
      placeholder: 'Detalles (opcional): solo tijera, bajito a los lados…' });
    const summary = h('div', { class: 'dialog-summary' });
    const form = detailsForm(() => ({
      resourceId: barber.id, startsAt: new Date(t).toISOString(), serviceIds: [...ticked], details: details.value,
    }), (result) => {
      dialog.close();
      booked(result);
    });

    const update = () => {
      const chosen = ticked.map((id) => services.find((s) => s.id === id));
      const minutes = chosen.reduce((sum, s) => sum + s.minutes, 0);
      const cents = chosen.reduce((sum, s) => sum + s.priceCents, 0);
      if (chosen.length === 0) {
        summary.replaceChildren();
        form.hidden = true;
      } else if (!BookableDay.fits(barber.day, t, minutes, now)) {
        summary.replaceChildren(h('p', { class: 'no-fit', role: 'alert' },
          `No cabe a esa hora (${durationLabel(minutes)}). Elige otra hora o menos servicios.`));
        form.hidden = true;
      } else {
        summary.replaceChildren(h('p', { class: 'total' }, `${durationLabel(minutes)} · ${money(cents)}`));
        form.hidden = false;
      }
    };

    const serviceRows = services.map((service) => h('label', { class: 'service' },
      h('input', { type: 'checkbox', class: 'checkbox', onchange: (event) => {
        const at = ticked.indexOf(service.id);
        if (event.target.checked && at < 0) ticked.push(service.id);
        if (!event.target.checked && at >= 0) ticked.splice(at, 1);
        update();
      } }),
      h('span', { class: 'service-name' }, service.name),
      h('span', { class: 'service-meta' }, `${durationLabel(service.minutes)} · ${money(service.priceCents)}`)));

    const dialog = h('dialog', { class: 'dialog', 'aria-label': 'Apartar cita' },
      h('div', { class: 'dialog-head' },
        h('div', null,
          h('h2', { class: 'dialog-title' }, `${timeLabel(t)} con ${barber.name}`),
          h('p', { class: 'dialog-day' }, capitalised(dayLabel(shop.day)))),
        closeButton(() => dialog.close())),
      h('fieldset', { class: 'services' }, h('legend', null, '¿Qué te vas a hacer?'), serviceRows),
      details, summary, form);
    dialog.addEventListener('close', () => {
      dialog.remove();
      if (returnFocus && returnFocus.isConnected) returnFocus.focus();
      else if (view.dayHeading) view.next.focus();
    });
    // A tap on the backdrop (outside the dialog's box) closes it, as the Escape key does.
    dialog.addEventListener('click', (event) => {
      if (event.target !== dialog) return;
      const box = dialog.getBoundingClientRect();
      const inside = event.clientX >= box.left && event.clientX <= box.right && event.clientY >= box.top && event.clientY <= box.bottom;
      if (!inside) dialog.close();
    });
    update();
    document.body.append(dialog);
    dialog.showModal();
  }

  loadDay(null);
})();
