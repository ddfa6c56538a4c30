// SPDX-License-Identifier: GPL-3.0-or-later
"use strict";
// The live page: polls /api/current, keeps the chart's points from
// /api/history (the whole day once, then only the new points), and draws
// them on a canvas with a logarithmic pressure axis. No library, nothing
// loaded from elsewhere.

const CIRCUITS = ["A1", "A2", "B1", "B2"];
// One colour per circuit, the same as in the plot program and the dashboard.
const COLOURS = ["#1f5fbf", "#e07b00", "#2a9d3a", "#c81e3c"];
const STATES = {
  ok: "mesure valide",
  underrange: "sous la gamme",
  overrange: "au-dessus de la gamme",
  sensor_error: "erreur du circuit de mesure",
  sensor_off: "circuit de mesure éteint",
  no_hardware: "pas de matériel",
  no_answer: "pas de réponse",
};
const DAY_MS = 24 * 3600 * 1000;
const POLL_MS = 2000;

let latest = null;       // the last /api/current answer
let fetchedAt = 0;       // Date.now() when it came
let points = [];         // [t_ms, A1, A2, B1, B2]
let historyKey = null;   // campaign start + unit the points belong to
let lastMomentText = null;

function $(id) { return document.getElementById(id); }

// A moment of the logger ("2027-01-04T14:03:27+01:00", its own local time)
// as the page's language writes it: day first in French, ISO 8601 otherwise
// (04/01/2027 reads as the 1st of April in the United States).
function momentText(iso) {
  if (!iso) return "—";
  const date = iso.slice(0, 10), time = iso.slice(11, 19);
  if (document.documentElement.lang !== "fr") return date + " " + time;
  const [y, m, d] = date.split("-");
  return d + "/" + m + "/" + y + " " + time;
}

function setText(id, text) {
  const el = $(id);
  if (el.textContent !== text) el.textContent = text;
}

function formatAge(seconds) {
  if (seconds < 60) return Math.round(seconds) + " s";
  if (seconds < 3600) return Math.floor(seconds / 60) + " min " + Math.round(seconds % 60) + " s";
  return Math.floor(seconds / 3600) + " h " + Math.floor((seconds % 3600) / 60) + " min";
}

function showAge() {
  const el = $("age");
  if (!latest || !latest.moment) { el.textContent = ""; el.className = ""; return; }
  // The logger's clock, not the browser's: its "now" plus the time since.
  const now = Date.parse(latest.now) + (Date.now() - fetchedAt);
  const age = Math.max(0, (now - Date.parse(latest.moment)) / 1000);
  const late = age > 3 * latest.delaySeconds;
  el.textContent = "(il y a " + formatAge(age) + (late ? ", en retard" : "") + ")";
  el.className = late ? "late" : "";
}

function showCurrent(c) {
  const unit = c.unit || "";
  for (const circuit of c.circuits) {
    const name = circuit.circuit;
    const box = $("c-" + name);
    setText("p-" + name, circuit.text === null ? "—" : circuit.text);
    setText("s-" + name, circuit.state === null ? "" : STATES[circuit.state] || circuit.state);
    box.querySelector(".unit").textContent = circuit.state === "ok" ? unit : "";
    box.dataset.state = circuit.state || "";
    // An alarm marks the whole card, its bar included: never a "valid" green beside it.
    box.className = "circuit " + (circuit.state === "ok" ? "ok" : circuit.state === "no_answer" ? "none" : "bad")
      + (circuit.alarm ? " alarmed" : "");
    $("a-" + name).hidden = !circuit.alarm;
  }
  setText("moment", c.moment ? momentText(c.moment) : "—");
  setText("elapsed", c.elapsedSeconds === null ? "—" : String(c.elapsedSeconds));
  setText("cycles", String(c.cycles));
  setText("delay", String(c.delaySeconds));
  setText("file", c.dataFile || "—");
  setText("line", c.lineUp ? "établie" : "coupée");
  setText("chart-unit", unit);
  setText("version", c.version);
  setText("status", c.running
    ? "Campagne en cours depuis le " + momentText(c.campaignStart)
    : "Aucune campagne en cours");
  showAge();
}

async function getJson(url) {
  // From the origin, not the page's address: an address with "user:password@"
  // in it would make fetch refuse every relative URL. The browser sends the
  // password it already gave for the page.
  const r = await fetch(location.origin + url, { cache: "no-store" });
  if (!r.ok) throw new Error(url + " : " + r.status);
  return r.json();
}

async function updateHistory(c) {
  const key = c.campaignStart + "|" + c.unit;
  const full = key !== historyKey;
  const since = full || points.length === 0 ? -1 : points[points.length - 1][0];
  const h = await getJson("/api/history?since=" + since);
  if (full) { points = []; historyKey = key; }
  points = points.concat(h.points);
  const last = points.length ? points[points.length - 1][0] : 0;
  while (points.length && points[0][0] < last - DAY_MS) points.shift();
  drawChart();
}

async function poll() {
  try {
    const c = await getJson("/api/current");
    latest = c;
    fetchedAt = Date.now();
    showCurrent(c);
    const key = c.campaignStart + "|" + c.unit;
    if (c.momentText !== lastMomentText || key !== historyKey) {
      await updateHistory(c);
      lastMomentText = c.momentText;
    }
  } catch (e) {
    setText("status", "Programme injoignable : " + e.message);
  }
  setTimeout(poll, POLL_MS);
}

function decadeLabel(exp) {
  return "1E" + (exp < 0 ? "-" + String(-exp).padStart(2, "0") : "+" + String(exp).padStart(2, "0"));
}

function drawChart() {
  const canvas = $("chart");
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth || 960;
  const height = canvas.clientHeight || 360;
  if (canvas.width !== Math.round(width * ratio)) canvas.width = Math.round(width * ratio);
  if (canvas.height !== Math.round(height * ratio)) canvas.height = Math.round(height * ratio);
  const g = canvas.getContext("2d");
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, width, height);
  g.font = "12px sans-serif";

  const left = 60, right = 12, top = 10, bottom = 28;
  const w = width - left - right, h = height - top - bottom;
  let lo = Infinity, hi = -Infinity;
  for (const p of points) {
    for (let i = 1; i <= 4; ++i) {
      const v = p[i];
      if (v !== null && v > 0) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
    }
  }
  g.strokeStyle = "#888";
  g.strokeRect(left, top, w, h);
  if (!isFinite(lo)) {
    g.fillStyle = "#666";
    g.fillText("Pas encore de mesure valide.", left + 10, top + 20);
    return;
  }
  let e0 = Math.floor(Math.log10(lo)), e1 = Math.ceil(Math.log10(hi));
  if (e1 === e0) e1 = e0 + 1;
  const tEnd = points[points.length - 1][0];
  const tStart = Math.min(points[0][0], tEnd - 60000);
  const x = t => left + (t - tStart) / (tEnd - tStart) * w;
  const y = v => top + (e1 - Math.log10(v)) / (e1 - e0) * h;

  g.fillStyle = "#444";
  g.textAlign = "right";
  g.textBaseline = "middle";
  for (let e = e0; e <= e1; ++e) {
    const yy = y(Math.pow(10, e));
    g.strokeStyle = "#ddd";
    g.beginPath(); g.moveTo(left, yy); g.lineTo(left + w, yy); g.stroke();
    g.fillText(decadeLabel(e), left - 6, yy);
  }
  g.textAlign = "center";
  g.textBaseline = "top";
  const span = tEnd - tStart;
  const step = [60, 300, 900, 1800, 3600, 7200, 10800, 21600].map(s => s * 1000)
    .find(s => span / s <= 8) || 21600000;
  for (let t = Math.ceil(tStart / step) * step; t <= tEnd; t += step) {
    const xx = x(t);
    g.strokeStyle = "#eee";
    g.beginPath(); g.moveTo(xx, top); g.lineTo(xx, top + h); g.stroke();
    const d = new Date(t);
    g.fillText(String(d.getHours()).padStart(2, "0") + ":" + String(d.getMinutes()).padStart(2, "0"), xx, top + h + 6);
  }

  g.lineWidth = 1.5;
  for (let i = 1; i <= 4; ++i) {
    g.strokeStyle = COLOURS[i - 1];
    g.fillStyle = COLOURS[i - 1];
    g.beginPath();
    let drawing = false;
    points.forEach((p, k) => {
      const v = p[i];
      if (v === null || v <= 0) { drawing = false; return; }
      if (drawing) g.lineTo(x(p[0]), y(v)); else { g.moveTo(x(p[0]), y(v)); drawing = true; }
      // A point between two gaps has no line: it gets a dot.
      const valid = q => q !== undefined && q[i] !== null && q[i] > 0;
      if (!valid(points[k - 1]) && !valid(points[k + 1])) g.fillRect(x(p[0]) - 2, y(v) - 2, 4, 4);
    });
    g.stroke();
  }
}

setInterval(showAge, 1000);
window.addEventListener("resize", drawChart);
poll();
