"use strict";
(function () {
  const run = JSON.parse(document.getElementById("run").textContent);
  const NS = "http://www.w3.org/2000/svg";
  const svg = document.querySelector("#picture svg");
  const unit = parseFloat(svg.dataset.unit) || 1;
  const strip = svg.querySelector("g.strip");
  const slider = document.getElementById("slider");
  const clock = document.getElementById("clock");
  const play = document.getElementById("play");
  const speed = document.getElementById("speed");
  const rows = document.getElementById("contacts");
  const entry = document.getElementById("entry");
  const frameLabel = document.getElementById("frame");
  const frames = [];
  run.calls.forEach((call, c) => call.frames.forEach((f) => frames.push(Object.assign({call: c}, f))));
  frames.sort((a, b) => a.t - b.t || a.index - b.index);
  // The entries that show at each time, in listing order: a call at its frames' times, an entry of no
  // frames (a gesture call refused before any frame, a setting call) at its own. Entries share a time
  // when read back with the time of the entry before them, or played at pace 0: all show at it.
  const entriesAt = new Map();
  for (const call of run.calls)
    for (const t of new Set(call.frames.length ? call.frames.map((f) => f.t) : [call.t])) {
      if (!entriesAt.has(t)) entriesAt.set(t, []);
      entriesAt.get(t).push(call);
    }

  const live = document.createElementNS(NS, "g");
  live.setAttribute("id", "live");
  svg.appendChild(live);
  let cursor = null;
  if (strip) {
    cursor = document.createElementNS(NS, "path");
    cursor.setAttribute("id", "cursor");
    cursor.setAttribute("stroke", "#0060df");
    cursor.setAttribute("stroke-width", String(unit * 0.5));
    strip.appendChild(cursor);
  }

  // The last frame at or before `t`; -1 when none is.
  function frameAt(t) {
    let low = 0, high = frames.length - 1, found = -1;
    while (low <= high) {
      const mid = (low + high) >> 1;
      if (frames[mid].t <= t) { found = mid; low = mid + 1; } else { high = mid - 1; }
    }
    return found;
  }

  function element(tag, attributes, parent) {
    const e = document.createElementNS(NS, tag);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
    parent.appendChild(e);
    return e;
  }

  const lifts = (contact) => contact.flags.split("|").includes("UP");

  function show(t) {
    t = Math.max(0, Math.min(run.endMs, t));
    slider.value = String(t);
    clock.textContent = t.toFixed(1) + " ms";
    if (cursor) {
      const left = parseFloat(strip.dataset.left), width = parseFloat(strip.dataset.width);
      const ms = parseFloat(strip.dataset.ms), top = parseFloat(strip.dataset.top);
      const x = left + (ms > 0 ? t / ms : 0) * width;
      cursor.setAttribute("d", "M" + x + " " + top + " v" + strip.dataset.height);
    }
    live.replaceChildren();
    rows.replaceChildren();
    const i = frameAt(t);
    // The entries at the latest time up to `t`: the frame's, or that of a later entry with no frames.
    let at = i < 0 ? -1 : frames[i].t;
    for (const c of run.calls) if (c.frames.length === 0 && c.t <= t && c.t > at) at = c.t;
    const shown = entriesAt.get(at) || [];
    entry.textContent = shown.map((c) => c.text).join("");
    if (i < 0) {
      frameLabel.textContent = "no frame yet";
      return;
    }
    const f = frames[i];
    frameLabel.textContent = "frame " + f.index + " at " + f.t.toFixed(1) + " ms, " +
        (f.accepted ? "accepted" : "refused") + (f.contacts.some(lifts) ? " (lifting)" : "");
    for (const c of f.contacts) {
      const lifted = lifts(c) || c.flags === "NONE";
      element("circle", {
        class: "live", cx: c.x, cy: c.y, r: unit * 3.4,
        fill: lifted ? "none" : "rgba(0, 96, 223, 0.35)",
        stroke: f.accepted ? "#0060df" : "#c00000", "stroke-width": unit * 0.8,
        "stroke-dasharray": f.accepted ? "none" : String(unit * 1.2),
      }, live);
      const label = element("text", {
        x: c.x + unit * 4, y: c.y + unit * 5, "font-size": unit * 3.6, "font-family": "sans-serif",
        fill: "#0060df",
      }, live);
      label.textContent = String(c.id);
      const row = document.createElement("tr");
      row.className = "contact";
      row.dataset.frame = String(f.index);
      row.dataset.pointerId = String(c.id);
      row.dataset.x = String(c.x);
      row.dataset.y = String(c.y);
      row.dataset.flags = c.flags;
      for (const text of [c.id, c.flags, "(" + c.x + ", " + c.y + ")"]) {
        const cell = document.createElement("td");
        cell.textContent = String(text);
        row.appendChild(cell);
      }
      rows.appendChild(row);
    }
    entry.dataset.call = String(shown[shown.length - 1].number);
  }

  function fromAddress() {
    const m = /(?:^|[#&])t=([0-9]+(?:\.[0-9]*)?)/.exec(location.hash);
    show(m ? parseFloat(m[1]) : 0);
  }

  slider.max = String(run.endMs);
  slider.addEventListener("input", () => {
    show(parseFloat(slider.value));
    history.replaceState(null, "", "#t=" + parseFloat(slider.value).toFixed(1));
  });
  window.addEventListener("hashchange", fromAddress);

  // Playing moves the slider on by the speed times the real time of each tick.
  const tickMs = 40;
  let timer = 0;
  function stop() {
    clearInterval(timer);
    timer = 0;
    play.textContent = "Play";
  }
  function start() {
    if (parseFloat(slider.value) >= run.endMs) show(0);
    play.textContent = "Pause";
    timer = setInterval(() => {
      const t = parseFloat(slider.value) + tickMs * parseFloat(speed.value);
      show(t);
      if (t >= run.endMs) stop();
    }, tickMs);
  }
  play.addEventListener("click", () => (timer ? stop() : start()));
  fromAddress();
  if (/(?:^|[#&])play(?:&|$)/.test(location.hash)) start();
})();
