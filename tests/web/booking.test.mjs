// The phone booking page in a real Chromium, against vorna-booking and the emulators, at a
// phone's 390 x 844 and a laptop's 1280 x 820. Each case runs at both sizes (or the one
// VORNA_WEB_SIZE names); pictures of the main states go into the tour folder.
//
// Needs: the emulators announced in the environment (scripts/test.sh), VORNA_BOOKING_EXE and
// VORNA_WEB_SEED (set by CTest), Debian's Chromium headless shell (VORNA_CHROMIUM names another
// Chromium), playwright-core from this folder's lockfile (scripts/deps.sh).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const allSizes = [
  { name: 'telefono', width: 390, height: 844 },
  { name: 'escritorio', width: 1280, height: 820 },
];
// VORNA_WEB_SIZE runs the cases at one size only (CTest runs the two sizes side by side); the
// shared cases go with the phone.
const sizes = allSizes.filter((size) => !process.env.VORNA_WEB_SIZE || size.name === process.env.VORNA_WEB_SIZE);
if (sizes.length === 0) throw new Error(`VORNA_WEB_SIZE names no size: ${process.env.VORNA_WEB_SIZE}`);
const tourDir = process.env.VORNA_TOUR_DIR || path.resolve(import.meta.dirname ?? '.', '../../screenshots');

let service;
let base;
let seeded;
let browser;
let clients = 0;
let customers = 0;

// --- business time, as the page writes it ---------------------------------------------------

const WEEKDAYS = ['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'];
const MONTHS = ['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio', 'julio', 'agosto', 'septiembre',
  'octubre', 'noviembre', 'diciembre'];
function dayLabel(key) {
  const [y, m, d] = key.split('-').map(Number);
  const date = new Date(Date.UTC(y, m - 1, d));
  return `${WEEKDAYS[date.getUTCDay()]} ${d} de ${MONTHS[m - 1]}`;
}
const heading = (key) => { const l = dayLabel(key); return l[0].toUpperCase() + l.slice(1); };
function addDaysKey(key, days) {
  const [y, m, d] = key.split('-').map(Number);
  return new Date(Date.UTC(y, m - 1, d + days)).toISOString().slice(0, 10);
}
// The instant of a Panama clock time (UTC-5 all year) on a day.
const panama = (key, hhmm) => new Date(`${key}T${hhmm}:00.000-05:00`).toISOString();

// --- the service and the shops ------------------------------------------------------------------

before(async () => {
  for (const name of ['FIRESTORE_EMULATOR_HOST', 'VORNA_BOOKING_EXE', 'VORNA_WEB_SEED'])
    assert.ok(process.env[name], `${name} is not set: run through scripts/test.sh or ctest with the emulators`);
  seeded = JSON.parse(execFileSync(process.env.VORNA_WEB_SEED, { encoding: 'utf8' }));
  // Each browser of a case talks as a client address of its own, so the service's limits per
  // address never mix cases.
  service = spawn(process.env.VORNA_BOOKING_EXE, ['--host', '127.0.0.1', '--port', '0'], {
    env: { ...process.env, VORNA_TRUST_PROXY: '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  base = await new Promise((resolve, reject) => {
    let out = '';
    service.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (m) resolve(m[1]);
    });
    service.on('exit', (code) => reject(new Error(`vorna-booking ended with ${code}: ${out}`)));
  });
  // The headless shell is the browser's own engine without its window: it draws the page as the
  // browser does on half the processor time.
  browser = await chromium.launch({ executablePath: process.env.VORNA_CHROMIUM || '/usr/bin/chromium-headless-shell' });
  mkdirSync(tourDir, { recursive: true });

  let bytes = 0;
  for (const file of [`/reservar/?n=${seeded.shop.slug}`, '/reservar/bookableday.js', '/reservar/app.js',
    '/reservar/style.css', '/reservar/icon.svg'])
    bytes += (await (await fetch(base + file)).arrayBuffer()).byteLength;
  console.log(`booking page without fonts: ${bytes} bytes (limit 61440)`);
  assert.ok(bytes < 60 * 1024);
});

after(async () => {
  await browser?.close();
  service?.kill('SIGTERM');
});

function newCustomer() {
  customers += 1;
  return { cedula: `8-${200 + customers}-${1000 + customers}`, phone: `6${String(2000000 + customers)}` };
}

// One browser window per size: a window is costly to open in this Chromium (a process for its
// own toolbar), a tab is not. The page keeps nothing in cookies or storage, so tabs of one
// window do not see each other's cases.
const windows = new Map();
async function windowOf(size) {
  if (!windows.has(size.name))
    windows.set(size.name, await browser.newContext({ viewport: { width: size.width, height: size.height }, locale: 'es-PA' }));
  return windows.get(size.name);
}

// One browser tab at one size, failing the case on any script error or alert box.
async function openPage(size, slug) {
  clients += 1;
  const page = await (await windowOf(size)).newPage();
  await page.setExtraHTTPHeaders({ 'x-forwarded-for': `10.0.${Math.floor(clients / 250)}.${clients % 250 + 1}` });
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(`script error: ${error.message}`));
  page.on('dialog', (dialog) => { page.problems.push(`alert box: ${dialog.message()}`); dialog.dismiss(); });
  // Failed requests are part of some cases; any other console error (a refused script or style,
  // say) is not.
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) page.problems.push(message.text());
  });
  await page.goto(`${base}/reservar/?n=${encodeURIComponent(slug)}`);
  page.finish = async () => {
    assert.deepEqual(page.problems, []);
    await page.close();
  };
  return page;
}

const shot = (page, size, state) => page.screenshot({ path: path.join(tourDir, `reservar-web-${state}-${size.name}.png`) });

async function showSchedule(page, size) {
  if (size.width < 768) await page.getByRole('navigation', { name: 'Vistas' }).getByRole('button', { name: 'Horario' }).click();
  await page.getByRole('button', { name: 'Día siguiente' }).waitFor();
}

async function showChat(page, size) {
  if (size.width < 768) await page.getByRole('navigation', { name: 'Vistas' }).getByRole('button', { name: 'Chat' }).click();
  await page.getByRole('textbox', { name: 'Mensaje' }).waitFor();
}

// Moves the schedule forward to the day (the service opens on the first day with room, today or later).
async function goToDay(page, key) {
  const dayHeading = page.locator('.day-heading');
  await dayHeading.filter({ hasText: /\S/ }).waitFor();
  for (let i = 0; i < 6 && (await dayHeading.textContent()) !== heading(key); i += 1) {
    const before = await dayHeading.textContent();
    await page.getByRole('button', { name: 'Día siguiente' }).click();
    await page.waitForFunction((text) => document.querySelector('.day-heading').textContent !== text, before);
  }
  assert.equal(await dayHeading.textContent(), heading(key));
}

async function fillDetails(scope, name, customer) {
  await scope.getByRole('textbox', { name: 'Nombre' }).fill(name);
  await scope.getByRole('textbox', { name: 'Cédula' }).fill(customer.cedula);
  await scope.getByRole('textbox', { name: 'Celular' }).fill(customer.phone);
}

// Every heading the day navigation shows from now on, in order, kept in the page.
async function recordHeadings(page) {
  await page.evaluate(() => {
    const heading = document.querySelector('.day-heading');
    window.shownHeadings = [];
    new MutationObserver(() => window.shownHeadings.push(heading.textContent))
      .observe(heading, { childList: true, characterData: true, subtree: true });
  });
}

// Holds the day requests for `day` until released; returns the release.
async function holdDay(page, day) {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const asksFor = (url) => url.pathname === '/api/negocio' && url.searchParams.get('dia') === day;
  await page.route(asksFor, async (route) => { await held; await route.continue(); }, { times: 1 });
  return release;
}

// --- cases -------------------------------------------------------------------------------------

// Instants of the shared cases: "HH:MM" or "HH:MM:SS.mmm" on a day in Panama (UTC-5 all year).
function caseInstant(day, text) {
  const [y, m, d] = day.split('-').map(Number);
  const [hh, mm] = text.slice(0, 5).split(':').map(Number);
  let t = Date.UTC(y, m - 1, d) + 5 * 3600000 + (hh * 60 + mm) * 60000;
  if (text.length > 5) t += Number(text.slice(6, 8)) * 1000 + Number(text.slice(9, 12));
  return t;
}
function caseClock(day, t) {
  const minutes = (t - caseInstant(day, '00:00')) / 60000;
  return `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
}

if (sizes[0] === allSizes[0]) test('the page decides what fits as the program does (shared cases)', async () => {
  const file = path.resolve(import.meta.dirname ?? '.', '../domain/bookableday_cases.json');
  const { cases } = JSON.parse(readFileSync(file, 'utf8'));
  assert.ok(cases.length > 0);
  const page = await openPage(sizes[0], seeded.shop.slug);
  await page.getByRole('heading', { level: 1 }).waitFor();
  for (const c of cases) {
    const span = ([from, to]) => ({ start: caseInstant(c.day, from), end: caseInstant(c.day, to) });
    const input = {
      open: c.open.map(span), busy: c.busy.map(span), now: caseInstant(c.day, c.now),
      fits: c.fits.map(([at, minutes]) => [caseInstant(c.day, at), minutes]),
      minutes: Object.keys(c.freeStarts).map(Number),
    };
    const out = await page.evaluate((input) => {
      const day = BookableDay.fromIntervals(input.open, input.busy);
      return {
        fits: input.fits.map(([at, minutes]) => BookableDay.fits(day, at, minutes, input.now)),
        starts: input.minutes.map((minutes) => BookableDay.freeStarts(day, minutes, input.now)),
      };
    }, input);
    assert.deepEqual(out.fits, c.fits.map((f) => f[2]), c.name);
    assert.deepEqual(out.starts.map((list) => list.map((t) => caseClock(c.day, t))),
      input.minutes.map((minutes) => c.freeStarts[String(minutes)]), c.name);
  }
  await page.finish();
});

for (const size of sizes) {
  test(`page frame and the first day (${size.name})`, async () => {
    const page = await openPage(size, seeded.shop.slug);
    await page.getByRole('heading', { level: 1, name: seeded.shop.name }).waitFor();
    assert.equal(await page.title(), `${seeded.shop.name} · Reservar cita`);
    await page.getByText(seeded.shop.address).waitFor();
    await page.getByText('Reservas con Vorna · Zorbatek').waitFor();
    await page.getByText(`¡Hola! Soy el asistente de ${seeded.shop.name}. Dime qué te quieres hacer y para cuándo, y te busco una hora.`).waitFor();
    const tabs = page.getByRole('navigation', { name: 'Vistas' });
    if (size.width < 768) {
      assert.ok(await tabs.isVisible());
      assert.equal(await tabs.getByRole('button', { name: 'Chat' }).getAttribute('aria-pressed'), 'true');
      assert.ok(!(await page.getByRole('button', { name: 'Día siguiente' }).isVisible()));
      await shot(page, size, 'chat-inicio');
    } else {
      assert.ok(!(await tabs.isVisible()));
      assert.ok(await page.getByRole('textbox', { name: 'Mensaje' }).isVisible());
      assert.ok(await page.getByRole('button', { name: 'Día siguiente' }).isVisible());
    }
    await showSchedule(page, size);
    // The first day shown is today or later; "‹" is off exactly on today.
    const shown = await page.locator('.day-heading').textContent();
    const prev = page.getByRole('button', { name: 'Día anterior' });
    assert.equal(await prev.isDisabled(), shown === heading(seeded.today));
    await goToDay(page, seeded.tomorrow);
    assert.ok(await prev.isEnabled());
    // 8:00 a. m. to 8:00 p. m.: whole hours bold, half hours not; Carlos is taken at 10:30.
    await page.getByRole('button', { name: 'María José Castillo de Sánchez, 8:00 a. m., libre' }).waitFor();
    await page.getByRole('button', { name: 'Carlos Pérez, 7:30 p. m., libre' }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Carlos Pérez, 10:30 a. m., libre' }).count(), 0);
    assert.equal(await page.locator('.grid-time-hour', { hasText: '10:00 a. m.' }).count(), 1);
    assert.equal(await page.locator('.grid-time-hour', { hasText: '10:30 a. m.' }).count(), 0);
    assert.ok(await page.locator('.cell-busy', { hasText: 'Ocupado' }).count() >= 1);
    await shot(page, size, 'horario');
    await page.finish();
  });

  test(`book from the schedule (${size.name})`, async () => {
    const page = await openPage(size, seeded.shop.slug);
    await showSchedule(page, size);
    await goToDay(page, seeded.tomorrow);
    const time = size.width < 768 ? '9:00 a. m.' : '12:30 p. m.';
    const cellName = `María José Castillo de Sánchez, ${time}, libre`;
    const cell = page.getByRole('button', { name: cellName });

    // Keyboard: Enter opens the modal dialog, Escape closes it and focus goes back to the cell.
    await cell.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Apartar cita' });
    await dialog.waitFor();
    assert.ok(await page.evaluate(() => document.querySelector('dialog').matches(':modal')));
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), cellName);

    await cell.click();
    await dialog.getByRole('heading', { name: `${time} con María José Castillo de Sánchez` }).waitFor();
    await dialog.getByText(heading(seeded.tomorrow)).waitFor();
    await dialog.getByText('¿Qué te vas a hacer?').waitFor();
    assert.equal(await dialog.getByRole('textbox', { name: 'Nombre' }).count(), 0);
    // Ticking by keyboard: Tab to the second service, Space ticks it.
    await dialog.getByRole('checkbox', { name: /Corte y barba/ }).focus();
    await page.keyboard.press('Space');
    await dialog.getByRole('checkbox', { name: /Arreglo de barba/ }).check();
    await dialog.locator('.total', { hasText: '1 h · $21.50' }).waitFor();
    await dialog.getByRole('textbox', { name: 'Detalles' }).fill('Solo tijera, bajito a los lados');
    await fillDetails(dialog, 'María José Castillo de Sánchez', newCustomer());
    await shot(page, size, 'dialogo');
    // While the request runs the button reads "Apartando…" and cannot send again.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    let sent = 0;
    await page.route('**/api/reservar', async (route) => { sent += 1; await held; await route.continue(); });
    await dialog.getByRole('button', { name: 'Apartar cita' }).click();
    const pending = dialog.getByRole('button', { name: 'Apartando…' });
    await pending.waitFor();
    assert.ok(await pending.isDisabled());
    await dialog.getByRole('textbox', { name: 'Celular' }).press('Enter');
    release();
    await dialog.waitFor({ state: 'detached' });
    assert.equal(sent, 1);
    await page.unroute('**/api/reservar');

    const banner = page.getByRole('status').filter({ hasText: '¡Cita apartada!' });
    await banner.waitFor();
    const bannerText = await banner.textContent();
    assert.ok(bannerText.includes(`${dayLabel(seeded.tomorrow)}, ${time} con María José Castillo de Sánchez`), bannerText);
    assert.ok(bannerText.includes('$21.50'), bannerText);
    // The schedule now shows the hour taken.
    await cell.waitFor({ state: 'detached' });
    assert.equal(await page.locator('.day-heading').textContent(), heading(seeded.tomorrow));
    await shot(page, size, 'apartada');
    await banner.getByRole('button', { name: 'Cerrar' }).click();
    await banner.waitFor({ state: 'detached' });
    await page.finish();
  });

  test(`services that do not fit before a taken hour (${size.name})`, async () => {
    const page = await openPage(size, seeded.shop.slug);
    await showSchedule(page, size);
    await goToDay(page, seeded.tomorrow);
    await page.getByRole('button', { name: 'Carlos Pérez, 10:00 a. m., libre' }).click();
    const dialog = page.getByRole('dialog', { name: 'Apartar cita' });
    await dialog.getByRole('checkbox', { name: /Corte y barba/ }).check();
    await dialog.getByText('No cabe a esa hora (45 min). Elige otra hora o menos servicios.').waitFor();
    assert.equal(await dialog.getByRole('textbox', { name: 'Nombre' }).isVisible(), false);
    await shot(page, size, 'no-cabe');
    await dialog.getByRole('checkbox', { name: /Corte y barba/ }).uncheck();
    await dialog.getByRole('checkbox', { name: /Corte clásico/ }).check();
    await dialog.locator('.total', { hasText: '30 min · $10.00' }).waitFor();
    assert.ok(await dialog.getByRole('textbox', { name: 'Nombre' }).isVisible());
    await dialog.getByRole('button', { name: 'Cerrar' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.finish();
  });

  test(`a cell another client took meanwhile (${size.name})`, async () => {
    const page = await openPage(size, seeded.shop.slug);
    await showSchedule(page, size);
    await goToDay(page, seeded.tomorrow);
    const time = size.width < 768 ? '11:00' : '11:30';
    await page.getByRole('button', { name: `María José Castillo de Sánchez, ${time} a. m., libre` }).click();
    const dialog = page.getByRole('dialog', { name: 'Apartar cita' });
    await dialog.getByRole('checkbox', { name: /Corte clásico/ }).check();
    await fillDetails(dialog, 'Ana Ruiz', newCustomer());

    const barbers = (await (await fetch(`${base}/api/negocio?n=${seeded.shop.slug}&dia=${seeded.tomorrow}`)).json()).barbers;
    const other = newCustomer();
    const taken = await fetch(`${base}/api/reservar`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'x-forwarded-for': `10.9.9.${clients % 250 + 1}` },
      body: JSON.stringify({ n: seeded.shop.slug, resourceId: barbers.find((b) => b.name.startsWith('María')).id,
        startsAt: panama(seeded.tomorrow, time), serviceIds: ['corte'], details: '', name: 'Otro cliente',
        cedula: other.cedula, phone: other.phone }),
    });
    assert.equal((await taken.json()).ok, true);

    await dialog.getByRole('button', { name: 'Apartar cita' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'Esa hora se acaba de ocupar. Elige otra.' }).waitFor();
    assert.ok(await dialog.getByRole('button', { name: 'Apartar cita' }).isEnabled());
    await shot(page, size, 'ocupada');
    await page.finish();
  });

  test(`book from a chat proposal (${size.name})`, async () => {
    const page = await openPage(size, seeded.shop.slug);
    await showChat(page, size);
    const input = page.getByRole('textbox', { name: 'Mensaje' });
    const send = page.getByRole('button', { name: 'Enviar' });
    assert.ok(await send.isDisabled());
    await input.fill('   ');
    assert.ok(await send.isDisabled());

    // While the answer is awaited: "Escribiendo…", and nothing more can be sent.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route('**/api/chat', async (route) => { await held; await route.continue(); });
    await input.fill('Hola');
    await input.press('Enter');
    await page.getByText('Escribiendo…').waitFor();
    assert.equal(await input.inputValue(), '');
    await input.fill('Otra cosa');
    assert.ok(await send.isDisabled());
    await input.fill('');
    release();
    await page.getByText('Escribiendo…').waitFor({ state: 'detached' });
    await page.unroute('**/api/chat');
    // The greeting's answer brings quick replies; tapping one sends it as the customer's message.
    const quick = page.getByRole('button', { name: 'Corte clásico', exact: true });
    await quick.waitFor();
    await shot(page, size, 'chat-opciones');
    await quick.click();
    await page.locator('.bubble-user', { hasText: 'Corte clásico' }).waitFor();

    const hour = size.width < 768 ? '3' : '5';
    await input.fill(`Para mañana a las ${hour} de la tarde`);
    await send.click();
    const card = page.getByRole('article', { name: 'Propuesta de cita' });
    await card.waitFor();
    const cardText = await card.textContent();
    assert.ok(cardText.includes(`${dayLabel(seeded.tomorrow)}, ${hour}:00 p. m. con `), cardText);
    assert.ok(cardText.includes('30 min · $10.00'), cardText);
    // No quick replies while a proposal is shown.
    assert.equal(await page.locator('.quick-replies button').count(), 0);
    await fillDetails(card, 'Rubén Blades', newCustomer());
    await shot(page, size, 'chat-propuesta');
    await card.getByRole('button', { name: 'Apartar cita' }).click();

    await page.getByText('¡Listo! Tu cita quedó apartada. Te esperamos.').waitFor();
    await card.waitFor({ state: 'detached' });
    const banner = page.getByRole('status').filter({ hasText: '¡Cita apartada!' });
    assert.ok((await banner.textContent()).includes(`${dayLabel(seeded.tomorrow)}, ${hour}:00 p. m. con `));
    // The schedule moved to the booked day.
    await page.locator('.day-heading', { hasText: heading(seeded.tomorrow) }).waitFor({ state: 'attached' });
    // The conversation's end stays in sight though the banner took height from the panel.
    assert.ok(await page.evaluate(() => {
      const log = document.querySelector('.chat-log').getBoundingClientRect();
      const last = document.querySelector('.chat-log').lastElementChild.getBoundingClientRect();
      return last.top >= log.top - 1 && last.bottom <= log.bottom + 1;
    }));
    assert.equal(await page.locator('.chat-log > :last-child').textContent(), '¡Listo! Tu cita quedó apartada. Te esperamos.');
    await shot(page, size, 'chat-apartada');
    await showSchedule(page, size);
    await page.finish();
  });

  test(`a day with no barber open (${size.name})`, async () => {
    const page = await openPage(size, seeded.shop.slug);
    await showSchedule(page, size);
    await goToDay(page, seeded.closedDay);
    await page.getByText('Ese día no se atiende.').waitFor();
    assert.equal(await page.getByRole('button', { name: /, libre$/ }).count(), 0);
    assert.ok(await page.getByRole('button', { name: 'Día anterior' }).isEnabled());
    await shot(page, size, 'sin-atencion');
    await page.finish();
  });

  test(`the schedule follows the day asked last, not the answer that came last (${size.name})`, async () => {
    const page = await openPage(size, seeded.shop.slug);
    await showSchedule(page, size);
    const day = (n) => addDaysKey(seeded.tomorrow, n);
    await goToDay(page, day(0));
    await recordHeadings(page);
    const dayHeading = page.locator('.day-heading');
    const next = page.getByRole('button', { name: 'Día siguiente' });
    const previous = page.getByRole('button', { name: 'Día anterior' });

    // Two quick taps of "›" while the first day's answer is held move two days.
    const releaseFirst = await holdDay(page, day(1));
    const lateFirst = page.waitForEvent('requestfinished', (r) => r.url().includes(`dia=${day(1)}`));
    await next.click();
    await next.click();
    await dayHeading.filter({ hasText: heading(day(2)) }).waitFor();
    releaseFirst();
    await lateFirst;
    // An answer asked for after the late one was read is drawn after it.
    await next.click();
    await dayHeading.filter({ hasText: heading(day(3)) }).waitFor();

    // "›" then "‹" with the later day's answer held: the earlier day stays.
    const releaseLater = await holdDay(page, day(4));
    const lateLater = page.waitForEvent('requestfinished', (r) => r.url().includes(`dia=${day(4)}`));
    await next.click();
    await previous.click();
    releaseLater();
    await lateLater;
    await previous.click();
    await dayHeading.filter({ hasText: heading(day(2)) }).waitFor();

    const shown = await page.evaluate(() => window.shownHeadings);
    assert.ok(!shown.includes(heading(day(1))), shown.join(' | '));
    assert.ok(!shown.includes(heading(day(4))), shown.join(' | '));
    await page.finish();
  });

  test(`a page that does not exist (${size.name})`, async () => {
    for (const slug of ['no-existe-esta-barberia', '']) {
      const page = await openPage(size, slug);
      await page.getByText('Esta página de reservas no existe o está apagada.').waitFor();
      assert.equal(await page.title(), 'Reservar cita');
      if (slug) await shot(page, size, 'no-existe');
      await page.finish();
    }
  });

  test(`markup from the owner and the customer stays text (${size.name})`, async () => {
    const page = await openPage(size, seeded.hostile.slug);
    const h1 = page.getByRole('heading', { level: 1 });
    await h1.waitFor();
    assert.equal(await h1.textContent(), seeded.hostile.name);
    assert.equal(await page.title(), `${seeded.hostile.name} · Reservar cita`);
    assert.equal(await page.locator('meta[property="og:description"]').getAttribute('content'),
      `${seeded.hostile.address} · Aparta tu cita en línea.`);
    await page.getByText(seeded.hostile.address).waitFor();

    await showChat(page, size);
    const message = '<img src=x onerror="window.pwned=3"><b>hola</b>';
    await page.getByRole('textbox', { name: 'Mensaje' }).fill(message);
    await page.getByRole('button', { name: 'Enviar' }).click();
    const bubble = page.locator('.bubble-user');
    await bubble.waitFor();
    assert.equal(await bubble.textContent(), message);
    await page.locator('.bubble-model:not(.bubble-typing)').nth(1).waitFor();

    await showSchedule(page, size);
    await goToDay(page, seeded.tomorrow);
    const time = size.width < 768 ? '9:00 a. m.' : '9:30 a. m.';
    await page.getByRole('button', { name: `Luis <b>Gómez</b>, ${time}, libre` }).click();
    const dialog = page.getByRole('dialog', { name: 'Apartar cita' });
    await dialog.getByRole('checkbox', { name: /<i>Corte<\/i>/ }).check();
    await fillDetails(dialog, '<script>window.pwned=4</script><img src=x onerror="window.pwned=5">', newCustomer());
    await dialog.getByRole('button', { name: 'Apartar cita' }).click();
    // Whatever the service makes of that name, the page only ever shows text.
    await page.waitForFunction(() => !document.querySelector('dialog') || document.querySelector('.form-alert:not([hidden])'));
    await shot(page, size, 'texto-seguro');

    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.equal(await page.locator('main img, main script, main b, main i').count(), 0);
    await page.finish();
  });

  // Answers and failures the service gives rarely or never on purpose, put in its place on the
  // way to the browser.
  test(`answers and failures the page must read (${size.name})`, async () => {
    const page = await openPage(size, seeded.shop.slug);
    await showChat(page, size);
    const input = page.getByRole('textbox', { name: 'Mensaje' });
    const replies = [
      { status: 200, body: { text: 'Tengo estas horas:\nopciones:\n  1 | 2 | | 3 | 4 | 5 | 6 | 7  ' },
        bubble: 'Tengo estas horas:', options: ['1', '2', '3', '4', '5'] },
      { status: 200, body: { text: 'Nada más por hoy.\nOPCIONES:   ' }, bubble: 'Nada más por hoy.', options: [] },
      { status: 200, body: { text: 'Elige:\nOPCIONES: a |\nb' }, bubble: 'Elige:\nOPCIONES: a |\nb', options: [] },
      { status: 429, body: { error: 'rate_limited' }, bubble: 'Muchos intentos seguidos. Espera un minuto.', options: [] },
      { status: 500, body: { error: 'algo_raro' }, bubble: 'Se cayó la conexión. Intenta de nuevo.', options: [] },
      { abort: true, bubble: 'Se cayó la conexión. Intenta de nuevo.', options: [] },
    ];
    for (const [i, reply] of replies.entries()) {
      await page.route('**/api/chat', (route) => (reply.abort ? route.abort()
        : route.fulfill({ status: reply.status, contentType: 'application/json', body: JSON.stringify(reply.body) })), { times: 1 });
      await input.fill(`mensaje ${i}`);
      await input.press('Enter');
      const answer = page.locator('.bubble-model:not(.bubble-typing)').nth(i + 1);
      await answer.waitFor();
      await page.locator('.bubble-typing').waitFor({ state: 'detached' });
      assert.equal(await answer.textContent(), reply.bubble);
      assert.deepEqual(await page.locator('.quick-replies button').allTextContents(), reply.options);
    }
    await shot(page, size, 'chat-fallas');

    // The conversation keeps its last 30 turns: shown and sent.
    const sentTurns = [];
    await page.route('**/api/chat', (route) => {
      sentTurns.push(route.request().postDataJSON().turns);
      return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ text: 'Bien.' }) });
    });
    for (let i = replies.length; i < 16; i += 1) {
      await input.fill(`mensaje ${i}`);
      await input.press('Enter');
      await page.locator('.bubble-model:not(.bubble-typing)').nth(i + 1).waitFor();
    }
    const lastSent = sentTurns[sentTurns.length - 1];
    assert.equal(lastSent.length, 30);
    assert.deepEqual(lastSent[29], { role: 'user', text: 'mensaje 15' });
    assert.deepEqual(lastSent[0], { role: 'model', text: replies[0].body.text });
    assert.equal(await page.locator('.bubble-user', { hasText: /^mensaje 0$/ }).count(), 0);
    assert.equal(await page.locator('.bubble-user').count(), 15);
    await page.unroute('**/api/chat');

    // A booking refused for a reason the page does not know reads as the invalid message.
    await showSchedule(page, size);
    await goToDay(page, seeded.tomorrow);
    await page.getByRole('button', { name: 'María José Castillo de Sánchez, 2:00 p. m., libre' }).click();
    const dialog = page.getByRole('dialog', { name: 'Apartar cita' });
    await dialog.getByRole('checkbox', { name: /Corte clásico/ }).check();
    await fillDetails(dialog, 'Ana', newCustomer());
    await page.route('**/api/reservar', (route) => route.fulfill({ status: 409, contentType: 'application/json',
      body: JSON.stringify({ ok: false, reason: 'otra_cosa' }) }), { times: 1 });
    await dialog.getByRole('button', { name: 'Apartar cita' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'Revisa la cédula (8-123-4567) y el celular (6123-4567).' }).waitFor();
    await dialog.getByRole('button', { name: 'Cerrar' }).click();

    // A later day request that fails replaces the whole page.
    await page.route('**/api/negocio*', (route) => route.abort());
    await page.getByRole('button', { name: 'Día siguiente' }).click();
    await page.getByText('No pudimos cargar la agenda. Revisa tu conexión y recarga.').waitFor();
    assert.equal(await page.getByRole('textbox', { name: 'Mensaje' }).count(), 0);
    await page.finish();
  });
}
