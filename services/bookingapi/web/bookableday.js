// One barber's bookable day on the phone page: the day's working and busy time as the service
// sends them, put on the quarter-hour grid on which appointments are booked, and whether a
// booking fits. The same rules as the program's own bookable day; both are checked against one
// table of cases. Instants are milliseconds since the epoch.
'use strict';

const BookableDay = (() => {
  const QUARTER = 15 * 60 * 1000;
  const floorQuarter = (t) => Math.floor(t / QUARTER) * QUARTER;
  const ceilQuarter = (t) => Math.ceil(t / QUARTER) * QUARTER;
  const isSpan = (i) => Number.isFinite(i.start) && Number.isFinite(i.end) && i.start < i.end;

  // Sorted by start, touching or overlapping intervals joined into one.
  function joined(list) {
    const out = [];
    for (const i of [...list].sort((a, b) => a.start - b.start)) {
      const last = out[out.length - 1];
      if (last && i.start <= last.end) last.end = Math.max(last.end, i.end);
      else out.push({ start: i.start, end: i.end });
    }
    return out;
  }

  // Working time joined, then cut inwards to whole quarter hours; busy time widened to the
  // quarter hours it touches, as its locks hold them.
  function fromIntervals(open, busy) {
    return {
      open: joined(open.filter(isSpan))
        .map((i) => ({ start: ceilQuarter(i.start), end: floorQuarter(i.end) }))
        .filter((i) => i.start < i.end),
      busy: joined(busy.filter(isSpan).map((i) => ({ start: floorQuarter(i.start), end: ceilQuarter(i.end) }))),
    };
  }

  // Whether `minutes` can start at `start`: on a quarter hour, not before now, inside working
  // time and clear of busy time.
  function fits(day, start, minutes, now) {
    if (!(minutes > 0) || !Number.isFinite(start) || start % QUARTER !== 0 || start < now) return false;
    const end = start + minutes * 60000;
    return day.open.some((o) => o.start <= start && end <= o.end) && !day.busy.some((b) => b.start < end && start < b.end);
  }

  function freeStarts(day, minutes, now) {
    const starts = [];
    if (!(minutes > 0)) return starts;
    for (const o of day.open) {
      for (let t = ceilQuarter(Number.isFinite(now) ? Math.max(o.start, now) : o.start); t + minutes * 60000 <= o.end; t += QUARTER)
        if (fits(day, t, minutes, now)) starts.push(t);
    }
    return starts;
  }

  return { fromIntervals, fits, freeStarts };
})();
