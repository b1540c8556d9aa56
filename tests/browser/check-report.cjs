// The report page of stats in Debian's chromium, driven by playwright-core, at each width
// given: what a reader on a phone or a desktop would find wrong with it.
//
//   node check-report.cjs NPM_FOLDER PAGE.html WIDTH...        prints {"WIDTH": [problems]}
//   node check-report.cjs NPM_FOLDER PAGE.html --shot PNG WIDTH  saves the whole page
//
// NPM_FOLDER holds node_modules with playwright-core and axe-core (./dev setup puts them
// in build/npm). The problems of a width: axe-core's violations of WCAG 2.1 A and AA; the
// page wider than the window; an SVG without a viewBox or reaching past the window; a
// text drawn under 12 px, or under 4.5:1 against what it stands on (for SVG text, the
// shape drawn under its middle, which axe-core leaves unchecked); two texts of one SVG that
// overlap; a text holding hanzi without lang="zh".
'use strict';
const fs = require('fs');
const path = require('path');

const [npmFolder, page, ...rest] = process.argv.slice(2);
const modules = path.resolve(npmFolder, 'node_modules');
const { chromium } = require(path.join(modules, 'playwright-core'));
const axeSource = fs.readFileSync(path.join(modules, 'axe-core', 'axe.min.js'), 'utf8');
const executablePath = fs.existsSync('/usr/lib/chromium/chromium')
  ? '/usr/lib/chromium/chromium'
  : '/usr/bin/chromium';

// Runs in the page: every problem of the checks of our own.
function ownChecks() {
  const problems = [];
  const rgb = (text) => {
    const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text || '');
    return m ? { r: +m[1], g: +m[2], b: +m[3], a: m[4] === undefined ? 1 : +m[4] } : null;
  };
  const luminance = (c) => {
    const f = (v) => {
      v /= 255;
      return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b);
  };
  const contrast = (a, b) => {
    const [x, y] = [luminance(a), luminance(b)];
    return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
  };
  // The background an HTML element stands on: the first opaque one up its ancestors.
  const htmlBackground = (el) => {
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) {
      const c = rgb(getComputedStyle(e).backgroundColor);
      if (c && c.a > 0) return c;
    }
    return { r: 255, g: 255, b: 255, a: 1 };
  };
  const describe = (el) => (el.textContent || '').trim().slice(0, 40);
  const visible = (el) =>
    el.getClientRects().length > 0 && el.checkVisibility({ checkVisibilityCSS: true });

  const width = window.innerWidth;
  if (document.documentElement.scrollWidth > width) {
    problems.push(`the page is ${document.documentElement.scrollWidth} px wide in ${width}`);
  }
  for (const svg of document.querySelectorAll('svg')) {
    const box = svg.getBoundingClientRect();
    if (!svg.getAttribute('viewBox')) problems.push(`an SVG without a viewBox: ${svg.getAttribute('class')}`);
    if (box.left < -0.5 || box.right > width + 0.5) {
      problems.push(`an SVG (${svg.getAttribute('class')}) spans ${box.left}..${box.right} of ${width}`);
    }
  }

  // Every element that holds text of its own; a text that holds hanzi is marked Chinese
  // by its element or one around it.
  const texts = new Set();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (!n.textContent.trim() || n.parentElement.closest('title, style') !== null) continue;
    texts.add(n.parentElement);
    if (/[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]|[\ud840-\ud8ff]/.test(n.textContent)) {
      const lang = n.parentElement.closest('[lang]');
      if (!lang || !lang.getAttribute('lang').startsWith('zh')) {
        problems.push(`"${n.textContent.trim().slice(0, 40)}" holds hanzi without lang="zh"`);
      }
    }
  }
  const svgTexts = new Map();  // svg -> its visible texts' boxes
  for (const el of texts) {
    if (!visible(el)) continue;
    const inSvg = el instanceof SVGElement;
    const textEl = inSvg ? el.closest('text') : el;
    const style = getComputedStyle(textEl);
    const scale = inSvg ? textEl.getScreenCTM().a : 1;
    const size = parseFloat(style.fontSize) * scale;
    if (size < 12 - 0.01) problems.push(`"${describe(textEl)}" is ${size.toFixed(1)} px`);
    const ink = rgb(inSvg ? style.fill : style.color);
    let ground = null;
    const box = textEl.getBoundingClientRect();
    if (inSvg) {
      const x = box.left + box.width / 2, y = box.top + box.height / 2;
      for (const under of document.elementsFromPoint(x, y)) {
        if (under === textEl || textEl.contains(under)) continue;
        if (under instanceof SVGGeometryElement && !(under instanceof SVGTextContentElement)) {
          const fill = getComputedStyle(under).fill;
          const c = rgb(fill);
          if (c) {
            ground = c;
            break;
          }
          if (fill && fill !== 'none') {
            problems.push(`"${describe(textEl)}" stands on a fill of ${fill}`);
            break;
          }
          continue;
        }
        if (!(under instanceof SVGElement)) {
          ground = htmlBackground(under);
          break;
        }
      }
      if (!svgTexts.has(textEl.ownerSVGElement)) svgTexts.set(textEl.ownerSVGElement, []);
      const list = svgTexts.get(textEl.ownerSVGElement);
      if (!list.some((t) => t.el === textEl)) list.push({ el: textEl, box });
    }
    if (!ground) ground = htmlBackground(textEl);
    if (!ink) {
      problems.push(`"${describe(textEl)}" has no colour of its own`);
    } else {
      const ratio = contrast(ink, ground);
      if (ratio < 4.5) {
        problems.push(`"${describe(textEl)}" is ${ratio.toFixed(2)}:1 against its ground ` +
                      `(${JSON.stringify(ink)} on ${JSON.stringify(ground)})`);
      }
    }
  }
  for (const [svg, list] of svgTexts) {
    for (let i = 0; i < list.length; ++i) {
      for (let j = i + 1; j < list.length; ++j) {
        const a = list[i].box, b = list[j].box;
        const overlap = Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
          Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
        if (overlap) {
          problems.push(`in ${svg.getAttribute('class')}, "${describe(list[i].el)}" overlaps "${describe(list[j].el)}"`);
        }
      }
    }
  }
  return problems;
}

(async () => {
  const browser = await chromium.launch({ executablePath, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const url = 'file://' + path.resolve(page);
    if (rest[0] === '--shot') {
      const context = await browser.newContext({ viewport: { width: +rest[2], height: 800 } });
      const tab = await context.newPage();
      await tab.goto(url);
      await tab.screenshot({ path: rest[1], fullPage: true });
      return;
    }
    const found = {};
    for (const width of rest.map(Number)) {
      // The page's own policy forbids scripts; the checks are let in past it.
      const context = await browser.newContext({ viewport: { width, height: 900 }, bypassCSP: true });
      const tab = await context.newPage();
      await tab.goto(url);
      // A window as tall as the page, so that every text can be found by its place.
      const height = await tab.evaluate(() => document.documentElement.scrollHeight);
      await tab.setViewportSize({ width, height });
      await tab.addScriptTag({ content: axeSource });
      const axe = await tab.evaluate(() =>
        window.axe.run(document, {
          runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
        }));
      const problems = axe.violations.map(
        (v) => `axe ${v.id}: ${v.help} (${v.nodes.length}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join('; ')})`);
      problems.push(...(await tab.evaluate(ownChecks)));
      found[width] = problems;
      await context.close();
    }
    process.stdout.write(JSON.stringify(found) + '\n');
  } finally {
    await browser.close();
  }
})().catch((e) => {
  process.stderr.write(String(e && e.stack || e) + '\n');
  process.exit(2);
});
